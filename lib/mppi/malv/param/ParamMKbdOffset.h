/*
 * Declares two stepped octave parameters; the looped one reuses the plain one's name, unit and
 * printing but has its own range and scanning. The static conversions make the same mapping usable
 * without a parameter object.
 */
#pragma once

#include "mppi/malv/param/MalvKbdParamBase.h"

namespace mppi
{

// Octave of the Malvarin key zone: -1 (Off), 0..9 for octaves 1..10.
class ParamMKbdOffset : public MalvKbdParamBase
{
public:
    static double conv_n_to_d(float val) noexcept;
    static float  conv_d_to_n(double val) noexcept;

    void   get_name(char* txt_0, long max_len) const override;
    void   get_unit(char* txt_0, long max_len) const override;
    double denormalize_val(float val) const override { return conv_n_to_d(val); }
    float  normalize_val(double val) const override { return conv_d_to_n(val); }

protected:
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
};

// The looped variant adds -2 (All).
class ParamMKbdOffsetLoop : public ParamMKbdOffset
{
public:
    static double conv_n_to_d(float val) noexcept;
    static float  conv_d_to_n(double val) noexcept;

    // Has to be overridden again although the body looks the same: the inherited one is bound to
    // the base's static conv_n_to_d, which has 11 steps instead of 12.
    double denormalize_val(float val) const override { return conv_n_to_d(val); }
    float  normalize_val(double val) const override { return conv_d_to_n(val); }

protected:
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
};

}  // namespace mppi
