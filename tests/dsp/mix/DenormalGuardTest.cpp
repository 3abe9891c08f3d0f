#include "dsp/mix/DenormalGuard.h"

#include "dsp/delay/InterpFirMakerLagrange4.h"
#include "dsp/dyn/RmsDetector.h"
#include "dsp/filter/Downsampler2x.h"
#include "dsp/filter/FilterBypass.h"
#include "dsp/filter/FilterComb.h"
#include "dsp/filter/FilterSvf.h"
#include "dsp/filter/MoogFilter2.h"
#include "dsp/filter/OnePole.h"
#include "dsp/filter/WaveshaperPreGainPoly2.h"
#include "dsp/mix/Denormal.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <xmmintrin.h>

namespace
{

template <typename T> T opaque(T x)
{
    volatile T v = x;
    return v;
}

template <typename T> bool is_subnormal(T x) { return std::fpclassify(x) == FP_SUBNORMAL; }

unsigned modes() { return _mm_getcsr() & (dsp::DenormalGuard::FTZ | dsp::DenormalGuard::DAZ); }

// Runs the body with the control register set to csr, and puts the test's own back afterwards.
void with_csr(unsigned csr, const std::function<void()>& body)
{
    const unsigned saved = _mm_getcsr();
    _mm_setcsr(csr);
    body();
    _mm_setcsr(saved);
}

TEST(DenormalGuard, FlushesSubnormalResultsAndOperandsInside)
{
    const float tiny = opaque(FLT_MIN) * opaque(0.5f);  // a subnormal, made outside the guard
    ASSERT_TRUE(is_subnormal(tiny));
    dsp::DenormalGuard guard;
    EXPECT_EQ(opaque(FLT_MIN) * opaque(0.5f), 0.f);    // flush to zero
    // Denormals are zero: the product would be a normal number (2^-127 * 2^100), so flushing
    // results alone does not make it 0.
    EXPECT_EQ(opaque(tiny) * opaque(0x1p100f), 0.f);
    EXPECT_EQ(opaque(1e-300) * opaque(1e-10), 0.0);    // double precision too
    const float   sum  = opaque(0.1f) + opaque(0.2f);  // normal results keep their bits
    std::uint32_t bits = 0;
    std::memcpy(&bits, &sum, sizeof(bits));
    EXPECT_EQ(bits, 0x3E99999Au);
}

TEST(DenormalGuard, RestoresTheCallersModes)
{
    struct Row
    {
        const char* name;
        unsigned    caller;  // FTZ/DAZ bits the caller had
    };
    const Row rows[] = {{"Neither", 0u},
                        {"FlushOnly", dsp::DenormalGuard::FTZ},
                        {"ZeroOnly", dsp::DenormalGuard::DAZ},
                        {"Both", dsp::DenormalGuard::FTZ | dsp::DenormalGuard::DAZ}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        const unsigned base = _mm_getcsr() & ~(dsp::DenormalGuard::FTZ | dsp::DenormalGuard::DAZ);
        with_csr(base | r.caller,
                 [&]
                 {
                     {
                         dsp::DenormalGuard outer;
                         {
                             dsp::DenormalGuard inner;
                             EXPECT_EQ(modes(), dsp::DenormalGuard::FTZ | dsp::DenormalGuard::DAZ);
                         }
                         // Leaving a nested guard must not switch the outer one's modes off.
                         EXPECT_EQ(modes(), dsp::DenormalGuard::FTZ | dsp::DenormalGuard::DAZ);
                     }
                     EXPECT_EQ(modes(), r.caller);
                 });
    }
    // Outside any guard this thread keeps denormals, as the build's own checks expect.
    EXPECT_TRUE(is_subnormal(opaque(FLT_MIN) * opaque(0.5f)));
}

TEST(DenormalGuard, KeepsStatusFlagsRaisedInside)
{
    std::feclearexcept(FE_ALL_EXCEPT);
    {
        dsp::DenormalGuard guard;
        EXPECT_EQ(opaque(1.f) / opaque(0.f), INFINITY);
    }
    EXPECT_TRUE(std::fetestexcept(FE_DIVBYZERO));
    std::feclearexcept(FE_ALL_EXCEPT);
}

// Each filter rings after an impulse, then runs on silence; the probe tells whether its state
// sits in the subnormal range.
struct DecayCase
{
    const char*                                 name;
    std::function<std::function<bool(float)>()> make;  // fresh filter: step(x) returns "subnormal"
};

using Comb =
    dsp::FilterComb<dsp::InterpFirMakerLagrange4<float>, dsp::FilterBypass, dsp::FilterBypass>;
using Svf  = dsp::FilterSvf<dsp::WaveshaperPreGainPoly2<1, 64>>;
using Moog = dsp::MoogFilter2<1, 1>;

constexpr float DS_COEF_ARR[8] = {0.0465053543f, 0.170184255f, 0.334187388f, 0.501777649f,
                                  0.650221646f,  0.772369027f, 0.871810198f, 0.957973897f};

const DecayCase DECAY_CASES[] = {
    {"Comb",
     []
     {
         auto c       = std::make_shared<Comb>();
         c->_feedback = 0.9f;
         c->update_feedback();
         return std::function<bool(float)>([c](float x)
                                           { return is_subnormal(c->process_sample(x)); });
     }},
    {"StateVariable",
     []
     {
         auto f = std::make_shared<Svf>();
         return std::function<bool(float)>(
             [f](float x)
             {
                 f->process_sample_lp(x);
                 return is_subnormal(f->_lo) || is_subnormal(f->_bp);
             });
     }},
    {"Ladder",
     []
     {
         auto f = std::make_shared<Moog>();
         f->set_sample_freq(44100.f);
         f->set_freq(1000.f);
         f->update_filter();
         return std::function<bool(float)>(
             [f](float x)
             {
                 float y = 0.f;
                 f->process_block(&y, &x, 1);
                 return is_subnormal(y);
             });
     }},
    {"OnePole",
     []
     {
         auto f   = std::make_shared<dsp::OnePole>();
         f->_b[0] = 0.1f;
         f->_b[1] = 0.f;
         f->_a[1] = -0.9f;
         return std::function<bool(float)>(
             [f](float x)
             {
                 f->process_block(&x, 1);
                 return !f->check_denormal();
             });
     }},
    {"Downsampler",
     []
     {
         auto f = std::make_shared<dsp::Downsampler2x<8>>();
         f->set_coefs(DS_COEF_ARR);
         return std::function<bool(float)>(
             [f](float x)
             {
                 const float in[2] = {x, 0.f};
                 f->process_sample(in);
                 return !f->check_denormal();
             });
     }},
    {"Rms",
     []
     {
         auto d = std::make_shared<dsp::RmsDetector>();
         return std::function<bool(float)>(
             [d](float x)
             {
                 d->process_sample_ms(x);
                 return is_subnormal(d->_mem_y);
             });
     }},
};

class DenormalGuardDecay : public ::testing::TestWithParam<DecayCase>
{
protected:
    // Samples, out of 10 s at 44.1 kHz after the impulse, whose state was subnormal.
    static long count_subnormal_steps(const DecayCase& c)
    {
        auto step = c.make();
        step(1.f);
        long nbr = 0;
        for (long i = 0; i < 441000; ++i) { nbr += step(0.f) ? 1 : 0; }
        return nbr;
    }
};

TEST_P(DenormalGuardDecay, SilenceAfterAnImpulseStaysOutOfTheSubnormalRange)
{
    // Without the guard the state does reach the subnormal range, which is what makes it slow.
    EXPECT_GT(count_subnormal_steps(GetParam()), 0);
    dsp::DenormalGuard guard;
    EXPECT_EQ(count_subnormal_steps(GetParam()), 0);
}

INSTANTIATE_TEST_SUITE_P(Dsp, DenormalGuardDecay, ::testing::ValuesIn(DECAY_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
