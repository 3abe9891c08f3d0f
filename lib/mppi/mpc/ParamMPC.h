#pragma once

#include "mppi/param/NormalizedParamInterface.h"

namespace mppi
{

// The three hidden parameters of an MPC layer. Source and curve are indices stored as normalised
// steps; they print nothing (the MIDI panels show source names) and accept no typed text.

// -1 (not connected) and the source indices 0 to 20.
class ParamMPCMidiSrc : public virtual NormalizedParamInterface
{
public:
    void   get_name(char* txt_0, long max_len) const override;
    void   get_unit(char* txt_0, long max_len) const override;
    double denormalize_val(float val) const override;
    float  normalize_val(double val) const override;

protected:
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
};

// -4 to 4 on a exponential scale (2^8 between the smallest and largest step), shown in percent.
class ParamMPCSensibility : public virtual NormalizedParamInterface
{
public:
    void   get_name(char* txt_0, long max_len) const override;
    void   get_unit(char* txt_0, long max_len) const override;
    double denormalize_val(float val) const override;
    float  normalize_val(double val) const override;

protected:
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
};

// Curve indices 0 to 25.
class ParamMPCCurve : public virtual NormalizedParamInterface
{
public:
    void   get_name(char* txt_0, long max_len) const override;
    void   get_unit(char* txt_0, long max_len) const override;
    double denormalize_val(float val) const override;
    float  normalize_val(double val) const override;

protected:
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
};

}  // namespace mppi
