// The exponential modifier maps the base value again only when it moved: a sequence of base
// values, modulations and parameters gives the values of mapping every time, bit for bit.
#include "engine/voice/ParModifier.h"

#include "engine/FastExp2.h"
#include "engine/voice/ParamFilter.h"
#include "mppi/units/FreqUnit.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{

struct Step
{
    int   param;  // 0 cutoff, 1 resonance
    float u;
    float m;
};

template <class Mod> double uncached(const Mod& mod, float u, float m, double a_over_b)
{
    const float x = m * float(a_over_b);
    return mod.clamp(mod._param_ptr->denormalize_val(u) * double(fast_exp2(x)));
}

TEST(ParModMulExp, CachedBaseGivesTheValuesOfMappingEveryTime)
{
    mppi::FreqUnit    unit;
    ParamFilterCutoff cutoff(unit);
    cutoff.init(1000.0, 0);
    ParamFilterReso reso;
    reso.init(1.0, 0);
    const mppi::NormalizedParamInterface* param_arr[2] = {&cutoff, &reso};

    ParModMulExp<100, 12> mod;
    mod._min_val = 0.25;
    mod._max_val = 20480;

    const float nan        = std::numeric_limits<float>::quiet_NaN();
    const Step  step_arr[] = {
         {0, 0.5f, 0.f},   {0, 0.5f, 0.1f},
         {0, 0.5f, -0.3f}, {0, 0.25f, -0.3f},  // LFO only, then base
         {0, 0.25f, 0.f},  {0, 0.f, 0.f},
         {0, -0.f, 0.f},   {0, 1.f, 0.05f},  // ends, signed zero
         {1, 1.f, 0.05f},  {1, 1.f, 0.2f},
         {1, 0.3f, 0.2f},  {0, 0.3f, 0.2f},  // parameter swapped
         {0, nan, 0.f},    {0, nan, 0.1f},
         {0, 0.3f, 0.1f},  {0, 0.3f, 1.5f},  // NaN, clamp
         {0, 0.7f, -2.f},  {0, 0.7f, -2.f},
         {1, 0.7f, -2.f},  {1, 0.7000001f, 0.f},
    };
    for (const Step& s : step_arr)
    {
        mod._param_ptr    = const_cast<mppi::NormalizedParamInterface*>(param_arr[s.param]);
        const double ref  = uncached(mod, s.u, s.m, 100.0 / 12);
        const double val  = mod.modulate(s.u, s.m);
        const auto   bits = [](double v) { return std::bit_cast<uint64_t>(v); };
        EXPECT_EQ(bits(val), bits(ref)) << "param " << s.param << " u " << s.u << " m " << s.m;
    }
}

}  // namespace
