// The exponential modifier maps the base value again only when it moved, and keeps the product
// in a map shared by the copies of all voices: a sequence of base values, modulations and
// parameters gives the values of mapping every time, bit for bit.
#include "engine/voice/param/ParModifier.h"

#include "engine/FastExp2.h"
#include "engine/voice/param/ParamFilter.h"
#include "mppi/units/FreqUnit.h"

#include <gtest/gtest.h>

#include <array>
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

// Two modifiers (the copies of two voices) share one product map, which is also read for the
// base alone between them: every product is the one computed anew, bit for bit, whatever input
// (parameter, base, modulation, signed zero, NaN) moved since the map's last product.
TEST(ParModMulExp, SharedProductGivesTheValuesOfMappingEveryTime)
{
    mppi::FreqUnit    unit;
    ParamFilterCutoff cutoff(unit);
    cutoff.init(1000.0, 0);
    ParamFilterReso reso;
    reso.init(1.0, 0);
    const std::array<mppi::NormalizedParamInterface*, 2> param_arr = {&cutoff, &reso};
    std::array<ParModMulExp<100, 12>, 2> mod_arr;
    mod_arr[0]._min_val = 0.25;
    mod_arr[0]._max_val = 20480;
    mod_arr[1]._min_val = 10;
    mod_arr[1]._max_val = 5000;
    LastBaseMap shared;

    struct SharedStep
    {
        int   copy;  // -1: the base alone, read from the shared map
        int   param;
        float u;
        float m;
    };
    const float      nan        = std::numeric_limits<float>::quiet_NaN();
    const SharedStep step_arr[] = {
        {0, 0, 0.5f, 0.1f},       {1, 0, 0.5f, 0.1f},  {1, 0, 0.5f, 0.2f},   // other copy, LFO
        {-1, 0, 0.25f, 0.f},      {0, 0, 0.25f, 0.2f}, {1, 0, 0.25f, 0.2f},  // base moved between
        {0, 1, 0.25f, 0.2f},      {0, 0, 0.25f, 0.2f},                       // parameter swapped
        {0, 0, 0.25f, 0.f},       {1, 0, 0.25f, -0.f}, {0, 0, -0.f, -0.f},   // signed zeros
        {1, 0, 0.f, -0.f},        {0, 0, nan, 0.1f},   {1, 0, nan, 0.1f},    // NaN base
        {0, 0, 0.3f, nan},        {1, 0, 0.3f, nan},   {0, 0, 0.3f, 0.1f},   // NaN modulation
        {-1, 0, 0.3f, 0.f},       {1, 0, 0.3f, 0.1f},  {-1, 1, 0.3f, 0.f},   // base alone, same
        {0, 0, 0.3f, 0.1f},       {1, 0, 0.3f, 1.5f},  {0, 0, 0.3f, 1.5f},   // clamps differ
        {0, 0, 0.3000001f, 1.5f}, {0, 0, 0.3000001f, 1.5000001f},                 // one bit
        {1, 0, 0.3000002f, 1.5000001f}, {-1, 0, 0.3f, 0.f}, {1, 0, 0.3000002f, 1.5000001f},
    };
    const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
    for (const SharedStep& s : step_arr)
    {
        mppi::NormalizedParamInterface* param_ptr = param_arr[s.param];
        if (s.copy < 0)
        {
            EXPECT_EQ(bits(shared.map(param_ptr, s.u)), bits(param_ptr->denormalize_val(s.u)));
            continue;
        }
        auto& mod        = mod_arr[s.copy];
        mod._param_ptr   = param_ptr;
        const double ref = uncached(mod, s.u, s.m, 100.0 / 12);
        const double val = mod.modulate(s.u, s.m, shared);
        EXPECT_EQ(bits(val), bits(ref))
            << "copy " << s.copy << " param " << s.param << " u " << s.u << " m " << s.m;
    }
}

}  // namespace
