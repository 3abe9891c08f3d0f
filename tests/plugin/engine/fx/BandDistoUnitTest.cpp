#include "engine/fx/BandDistoUnit.h"

#include "dsp/filter/Filter2p.h"

#include "BandRig.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using tvx::test::make_sine;
using tvx::test::rms_of;

constexpr int BLK = 64;
constexpr int OUT = AudioBusIdx_BAND_WORK_0;  // band 0's output bus in parallel routing

class BandDistoUnitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(_unit.init(_rig._dsp, _rig._bus, _rig._path, _rig._mod_chn, 0), 0);
        _unit.set_sample_freq(tvx::test::BandRig::FS);
        _unit.set_default_state();
    }

    // Sets values that apply at the next tick: no glide.
    void set(float type, float level, float density)
    {
        for (auto* p : {&_unit.use_type(), &_unit.use_level(), &_unit.use_density()})
        {
            p->set_inertia_time(0.f);
        }
        _unit.use_type().use_param()->set_val_nat(type);
        _unit.use_level().use_param()->set_val_nat(level);
        _unit.use_density().use_param()->set_val_nat(density);
    }
    // Ticks until the values stand still, so the last tick changes nothing.
    void settle()
    {
        _unit.tick(BLK);
        _unit.tick(BLK);
    }
    void run_block(const float* in_ptr, int len)
    {
        _unit.tick(len);
        std::copy(in_ptr, in_ptr + len, _rig.buf(OUT));
        _unit.process_block(len);
    }
    std::vector<float> run_block(const std::vector<float>& in)
    {
        run_block(in.data(), int(in.size()));
        return std::vector<float>(_rig.buf(OUT), _rig.buf(OUT) + in.size());
    }

    tvx::test::BandRig _rig;
    BandDistoUnit      _unit;
};

TEST_F(BandDistoUnitTest, RegistersTypeLevelDensityInOrder)
{
    const int first = 3;  // after the routing flags
    EXPECT_EQ(_rig._dsp.get_nbr_param(), first + 3 * 14);
    EXPECT_EQ(_rig._dsp.name_of(first), "B1 Dist Type");
    EXPECT_EQ(_rig._dsp.name_of(first + 14), "B1 Dist Lvl");
    EXPECT_EQ(_rig._dsp.name_of(first + 28), "B1 Dist Fat");
    EXPECT_EQ(BandDistoUnit::get_disto_threshold(), 0.005f);
}

TEST(BandDistoCurves, BoostSaturatesAtTheTableEnds)
{
    BandDistoUnit unit;  // builds the tables
    EXPECT_NEAR(BandDistoUnit::boost(16.f), 0.97468f, 1e-5f);
    EXPECT_NEAR(BandDistoUnit::boost(-16.f), -0.97468f, 1e-5f);
    EXPECT_EQ(BandDistoUnit::boost(40.f), BandDistoUnit::boost(16.f));
    EXPECT_EQ(BandDistoUnit::boost(-1e30f), BandDistoUnit::boost(-16.f));
    EXPECT_EQ(BandDistoUnit::boost(0.f), 0.f);
    EXPECT_NEAR(BandDistoUnit::boost(1.f), 0.6366197 * std::atan(1.5707963), 1e-4);
    EXPECT_NEAR(BandDistoUnit::boost(1e-4f) / 1e-4f, 1.f, 1e-3f);  // slope 1 at 0
}

TEST(BandDistoCurves, PuncherFoldsBeyondAQuarterPeriod)
{
    BandDistoUnit unit;
    EXPECT_NEAR(BandDistoUnit::punch(4.f), 1.f, 1e-4f);  // a quarter of 16 units
    EXPECT_LT(BandDistoUnit::punch(6.f), BandDistoUnit::punch(4.f));
    EXPECT_NEAR(BandDistoUnit::punch(6.f), 0.70711f, 1e-4f);
    EXPECT_NEAR(BandDistoUnit::punch(8.f), 0.f, 1e-4f);
    EXPECT_NEAR(BandDistoUnit::punch(-4.f), -1.f, 1e-4f);
    EXPECT_NEAR(BandDistoUnit::punch(20.f), BandDistoUnit::punch(4.f), 1e-6f);  // wraps every 16
}

struct TypeRow
{
    const char* name;
    float       type;
};

class BandDistoLevelZero : public BandDistoUnitTest, public ::testing::WithParamInterface<TypeRow>
{
};

TEST_P(BandDistoLevelZero, SmallSignalsPassWithUnityGain)
{
    set(0.5f, 0.5f, 0.f);  // away from every row, so each row's values are computed
    settle();
    set(GetParam().type, 0.f, 0.f);
    settle();
    EXPECT_EQ(_unit.use_overdrive()._in_gain, 1.f / 16);
    EXPECT_NEAR(_unit.use_puncher()._in_gain, 2.546479f / 16, 1e-7f);

    // The puncher's cubics are in the absolute table position, so just below 0 (position near
    // 16) float rounding leaves about 2e-5 of error, times the output scale of 16 at level 0:
    // small, not tiny, signals show the gain, to 0.4 %.
    std::vector<float> x = make_sine(BLK, 0.1f, 1000.f), y = x;
    _unit.process_disto(y.data(), BLK);
    for (int i = 0; i < BLK; ++i) { EXPECT_NEAR(y[size_t(i)], x[size_t(i)], 4e-4f) << i; }
}

INSTANTIATE_TEST_SUITE_P(Types, BandDistoLevelZero,
                         ::testing::Values(TypeRow{"Overdrive", 0.f}, TypeRow{"Quarter", 0.25f},
                                           TypeRow{"Half", 0.5f}, TypeRow{"Puncher", 1.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BandDistoUnitTest, SteadyTypeRunsOneCurveHalfRunsBoth)
{
    const std::vector<float> x = make_sine(BLK, 0.8f, 500.f);
    struct Row
    {
        float type;
        float od_share;
        float pn_share;
    };
    for (const Row r : {Row{0.f, 1.f, 0.f}, Row{1.f, 0.f, 1.f}, Row{0.5f, 0.5f, 0.5f}})
    {
        SCOPED_TRACE(r.type);
        set(r.type, 0.7f, 0.f);
        settle();
        const float v = 0.060546875f / (0.7f + 0.00390625f) + 0.5f;
        EXPECT_FLOAT_EQ(_unit.use_overdrive()._out_gain, r.od_share * v);
        EXPECT_FLOAT_EQ(_unit.use_puncher()._out_gain, r.pn_share * v);
        const BandDistoUnit::CurveState od = _unit.use_overdrive(), pn = _unit.use_puncher();
        std::vector<float>              y = x;
        _unit.process_disto(y.data(), BLK);
        for (int i = 0; i < BLK; ++i)
        {
            const float xi = x[size_t(i)];
            float       e  = 0;
            if (r.od_share != 0) { e += BandDistoUnit::boost(xi * od._in_gain) * od._out_gain; }
            if (r.pn_share != 0) { e += BandDistoUnit::punch(xi * pn._in_gain) * pn._out_gain; }
            ASSERT_EQ(y[size_t(i)], e) << i;
        }
    }
}

TEST_F(BandDistoUnitTest, LevelChangeFadesOldCurveOutAndNewOneIn)
{
    set(0.f, 0.3f, 0.f);
    settle();
    const BandDistoUnit::CurveState old_od = _unit.use_overdrive();
    // type and level change in the same tick: the blend runs and the overdrive fades out
    set(1.f, 0.8f, 0.f);
    _unit.tick(BLK);
    EXPECT_EQ(_unit.get_type(), 1.f);
    const BandDistoUnit::CurveState pn = _unit.use_puncher();
    EXPECT_EQ(_unit.use_overdrive()._out_gain, 0.f);

    const std::vector<float> x = make_sine(BLK, 0.5f, 700.f);
    std::vector<float>       y = x;
    _unit.process_disto(y.data(), BLK);
    // first sample: the old overdrive alone, at its old gains
    EXPECT_FLOAT_EQ(y[0], BandDistoUnit::boost(x[0] * old_od._in_gain) * old_od._out_gain);
    // last sample: nearly all new puncher
    const size_t k       = BLK - 1;
    const float  new_val = BandDistoUnit::punch(x[k] * pn._in_gain) * pn._out_gain;
    const float  old_val = BandDistoUnit::boost(x[k] * old_od._in_gain) * old_od._out_gain;
    EXPECT_NEAR(y[k], new_val * 63 / 64 + old_val / 64, 1e-5f);
}

struct PostGainRow
{
    const char* name;
    float       in;
    float       out;
    float       density;
    float       gain;
};

TEST(BandDistoPostGain, FollowsInputAndCapsTheOutput)
{
    const PostGainRow rows[] = {
        {"HalfDensity", 0.1f, 0.4f, 0.5f, 0.5f},   {"NoDensity", 0.1f, 0.4f, 0.f, 0.25f},
        {"FullDensity", 0.1f, 0.4f, 1.f, 1.f},     {"Capped", 3.f, 1.5f, 0.f, 2.f / 1.5f},
        {"CapOnFullDensity", 1.f, 4.f, 1.f, 0.5f}, {"Silent", 0.1f, 5e-10f, 0.f, 0.f},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.name);
        EXPECT_FLOAT_EQ(BandDistoUnit::compute_post_gain(r.in, r.out, r.density), r.gain);
    }
}

TEST_F(BandDistoUnitTest, LoudOutputIsHeldAtRmsTwo)
{
    set(0.f, 1.f, 0.f);
    settle();
    std::vector<float> y;
    // whole periods per block, so every block has the same RMS
    for (int b = 0; b < 200; ++b) { y = run_block(make_sine(BLK, 20.f, 689.0625f)); }
    // steady: every later block gets the same gain, capped at 2 / output RMS
    const double r = rms_of(y.data(), BLK);
    EXPECT_LE(r, 2.0 * 1.02);
    EXPECT_GE(r, 2.0 * 0.9);
}

TEST_F(BandDistoUnitTest, SilenceBecomesThePatternThenTheGainRampsBack)
{
    settle();  // level 0: high-pass and gain only
    const std::vector<float> silent(BLK, 0.f);
    std::vector<float>       y = run_block(silent);
    std::vector<float>       e(BLK, 0.f);
    e[0]  = 5e-10f;
    e[16] = -1e-10f;
    e[32] = -1e-10f;
    e[48] = 3e-10f;
    EXPECT_EQ(y, e);
    EXPECT_EQ(_unit.get_post_gain(), 0.f);

    // the same high-pass, fresh: it has seen only zeros before
    dsp::Filter2p hp;
    hp._type        = dsp::Filter2p::Type_HIGH_PASS;
    hp._f0          = 10.f;
    hp._val_1       = 0.75f;
    hp._sample_freq = tvx::test::BandRig::FS;
    hp.update_eq();
    const std::vector<float> x = make_sine(BLK, 0.5f, 1000.f);
    std::vector<float>       h = x;
    hp.process_block(h.data(), BLK);

    y = run_block(x);
    EXPECT_EQ(_unit.get_post_gain(), 1.f);
    const float step = 1.f / BLK;
    for (int i = 0; i < BLK; ++i) { ASSERT_EQ(y[size_t(i)], h[size_t(i)] * (float(i) * step)); }
}

// The post gain keeps the output at the input's level from the first shaped block on, whatever
// the band played while it was unshaped: nothing before, or something far louder.
TEST_F(BandDistoUnitTest, ShapingStartsAtTheInputsLevel)
{
    struct Row
    {
        const char* name;
        float       before;  // amplitude of the sine shaped before the unshaped stretch, 0: none
    };
    for (const Row r : {Row{"FreshUnit", 0.f}, Row{"AfterALoudPart", 4.f}})
    {
        SCOPED_TRACE(r.name);
        _unit.clear_buffers();
        if (r.before > 0.f)
        {
            set(0.f, 0.5f, 0.f);
            settle();
            for (int b = 0; b < 100; ++b) { run_block(make_sine(BLK, r.before, 689.0625f)); }
        }
        set(0.f, 0.f, 0.f);
        settle();
        const std::vector<float> x = make_sine(BLK, 0.3f, 689.0625f);
        for (int b = 0; b < 100; ++b) { run_block(x); }

        // A low level: the curve all but passes the sine, so the output should stay near it.
        set(0.f, 0.02f, 0.f);
        const double in_rms = rms_of(x.data(), BLK);
        for (int b = 0; b < 40; ++b)
        {
            const std::vector<float> y     = run_block(x);
            const double             r_out = rms_of(y.data(), BLK);
            EXPECT_LT(r_out, in_rms * 1.25) << "block " << b;
            EXPECT_GT(r_out, in_rms * 0.6) << "block " << b;
        }
    }
}

// A level raised from 0 under a held low note and later brought back, as a MIDI controller or a
// morph does it (the level glides over its 50 ms inertia whoever writes it): the waveform moves
// between the band's own and the shaped one without a step more than a quarter larger than
// either makes on its own. A low note's own steps are small, so a jump where shaping starts or
// ends shows.
struct RaiseRow
{
    const char* name;
    float       type;
    float       level;
    float       density;
    float       freq;  // Hz
    float       amp;
};

class BandDistoRaise : public BandDistoUnitTest, public ::testing::WithParamInterface<RaiseRow>
{
};

TEST_P(BandDistoRaise, LevelRaisedFromZeroUnderAHeldNoteMakesNoStep)
{
    const RaiseRow& r = GetParam();
    set(r.type, 0.f, r.density);
    settle();
    constexpr int            SEG = 60;  // blocks: dry, raised, back to 0
    const std::vector<float> x   = make_sine(3 * SEG * BLK, r.amp, r.freq);
    std::vector<float>       y(x.size());
    for (int b = 0; b < 3 * SEG; ++b)
    {
        if (b == SEG || b == 2 * SEG)
        {
            _unit.use_level().set_inertia_time(0.05f);
            _unit.use_level().use_param()->set_val_nat(b == SEG ? r.level : 0.f);
        }
        run_block(x.data() + b * BLK, BLK);
        std::copy(_rig.buf(OUT), _rig.buf(OUT) + BLK, y.begin() + b * BLK);
    }
    // Largest step over blocks [from, to).
    const auto max_step = [&](int from, int to)
    {
        float m = 0.f;
        for (int i = from * BLK + 1; i < to * BLK; ++i)
        {
            m = std::max(m, std::fabs(y[size_t(i)] - y[size_t(i - 1)]));
        }
        return m;
    };
    const float dry    = std::max(max_step(SEG / 2, SEG), max_step(3 * SEG - 10, 3 * SEG));
    const float shaped = max_step(2 * SEG - 10, 2 * SEG);
    const float bound  = std::max(dry, shaped) * 1.25f;
    EXPECT_LE(max_step(SEG - 1, SEG + 20), bound) << "raised; dry " << dry << ", shaped " << shaped;
    EXPECT_LE(max_step(2 * SEG - 1, 2 * SEG + 20), bound)
        << "back to 0; dry " << dry << ", shaped " << shaped;
}

// Notes 24 and 31; the three types; low and high levels.
INSTANTIATE_TEST_SUITE_P(Rows, BandDistoRaise,
                         ::testing::Values(RaiseRow{"Note24Low", 0.f, 0.032f, 0.f, 32.70f, 0.3f},
                                           RaiseRow{"Note24High", 0.f, 0.35f, 0.f, 32.70f, 0.3f},
                                           RaiseRow{"Note31Low", 0.f, 0.064f, 0.f, 49.00f, 0.1f},
                                           RaiseRow{"Note31HighDense", 0.f, 0.35f, 0.5f, 49.00f,
                                                    0.1f},
                                           RaiseRow{"Note24Puncher", 1.f, 0.2f, 0.f, 32.70f, 0.3f},
                                           RaiseRow{"Note31Blend", 0.5f, 0.1f, 0.f, 49.00f, 0.8f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BandDistoUnitTest, ProcessingAllocatesNothing)
{
    const std::vector<float> x = make_sine(BLK, 0.3f, 440.f);
    tvx::test::AllocGuard    guard;
    for (int b = 0; b < 200; ++b)
    {
        if (b % 20 == 0)
        {
            _unit.use_level().use_param()->set_val_nat(0.1 * (b / 20));
            _unit.use_type().use_param()->set_val_nat((b / 20) % 2);
        }
        run_block(x.data(), BLK);
    }
    EXPECT_EQ(guard.get_count(), 0u);
}

}  // namespace
