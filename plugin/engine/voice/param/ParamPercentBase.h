#pragma once

#include "mppi/mod/MidiModParam.h"

// Fractions shown in percent. <0, 1> maps straight through, <-1, 1> is bipolar (2n - 1), <0, 2>
// doubles; a typed percentage is divided by 100 and clamped to [LO, HI]. The derived class names
// the parameter and prints its value.
template <int LO, int HI> struct PercentMapping
{
    static_assert((LO == 0 && HI == 1) || (LO == -1 && HI == 1) || (LO == 0 && HI == 2));

    static double n_to_d(float val) noexcept
    {
        if constexpr (LO == -1) { return 2.f * val - 1.f; }
        else if constexpr (HI == 2) { return 2.f * val; }
        else { return val; }
    }
    static float d_to_n(double val) noexcept
    {
        if constexpr (LO == -1) { return (float(val) + 1.f) * 0.5f; }
        else if constexpr (HI == 2) { return float(val) * 0.5f; }
        else { return float(val); }
    }
    static double scan(const char* txt_0, bool& ok_flag);
};

template <int LO, int HI> class ParamPercentBase : public virtual mppi::MidiModParam
{
public:
    void   get_unit(char* txt_0, long max_len) const override;
    double denormalize_val(float val) const override { return PercentMapping<LO, HI>::n_to_d(val); }
    float  normalize_val(double val) const override { return PercentMapping<LO, HI>::d_to_n(val); }

protected:
    double do_scan_val(const char* txt_0, bool& ok_flag) const override
    {
        return PercentMapping<LO, HI>::scan(txt_0, ok_flag);
    }
};

extern template struct PercentMapping<0, 1>;
extern template struct PercentMapping<-1, 1>;
extern template struct PercentMapping<0, 2>;
extern template class ParamPercentBase<0, 1>;
extern template class ParamPercentBase<-1, 1>;
