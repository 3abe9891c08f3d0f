#pragma once

#include "basic/fnc.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "zd_lib/param/ParamTextFnc.h"

#include <cmath>

namespace zd_lib
{

// Linear gain 0..MAXG shown in decibels. The curve spends most of the knob on the useful
// range: d = MAXG * (1000^n - 1) / 999.
template <int MAXG> class ParamVolumeMixin : public virtual mppi::NormalizedParamInterface
{
public:
    static constexpr double LOG_RANGE = 6.9077552789821377;  // ln 1000
    static constexpr double RANGE     = 999;                 // e^LOG_RANGE - 1

    ~ParamVolumeMixin() override = default;

    void get_unit(char* txt_0, long max_len) const override
    {
        basic::strncpy_0(txt_0, "dB", max_len);
    }
    double denormalize_val(float val) const override { return conv_n_to_d(val); }
    float  normalize_val(double val) const override { return conv_d_to_n(val); }

    static double conv_n_to_d(float val) noexcept
    {
        // pow keeps both ends exact: 0 and MAXG
        return MAXG * (std::pow(RANGE + 1, double(val)) - 1) / RANGE;
    }
    static float conv_d_to_n(double val) noexcept
    {
        return float(std::log(val * (1.0 / MAXG) * RANGE + 1) / LOG_RANGE);
    }

protected:
    void do_print_val(char* txt_0, long max_len, double val) const override
    {
        print_gain_db(txt_0, max_len, val);
    }
    double do_scan_val(const char* txt_0, bool& ok_flag) const override
    {
        return scan_gain_db(txt_0, ok_flag, MAXG);
    }
};

}  // namespace zd_lib
