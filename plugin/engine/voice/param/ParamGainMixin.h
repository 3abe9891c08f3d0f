#pragma once

#include "mppi/mod/MidiModParam.h"

// Linear gain 0..MAX on an exponential curve of ratio 2^B (<4, 8>: 4 (256^n - 1) / 255, up
// to +12 dB), shown and typed in decibels. The derived class names the parameter.
template <int MAX, int B> class ParamGainMixin : public virtual mppi::MidiModParam
{
public:
    void   get_unit(char* txt_0, long max_len) const override;
    double denormalize_val(float val) const override { return conv_n_to_d(val); }
    float  normalize_val(double val) const override { return conv_d_to_n(val); }

    static double conv_n_to_d(float val) noexcept;
    static float  conv_d_to_n(double val) noexcept;

protected:
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
};

extern template class ParamGainMixin<4, 8>;
