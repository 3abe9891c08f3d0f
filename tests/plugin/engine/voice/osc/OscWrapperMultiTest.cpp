#include "engine/voice/osc/OscWrapperMulti.h"

#include "presets/samples/SampleLoadObj.h"

#include "basic/fnc.h"
#include "dsp/osc/OscSamplePow2.h"
#include "engine/CpuOpt.h"
#include "engine/FastLoops.h"

#include "OscMastersDouble.h"
#include "SampleDouble.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

using basic::FixedPoint;
using PI = OscWrapperMulti::PhantomIndex;

namespace
{

using tvx::test::SampleValFnc;
using TestSample = tvx::test::SampleDouble;

constexpr int GUARD_BEFORE = dsp::SampleDataMip::GUARD_BEFORE;
constexpr int GUARD_AFTER  = dsp::SampleDataMip::GUARD_AFTER;
constexpr int NBR_LEVELS   = dsp::SampleDataMip::NBR_LEVELS;

SampleValFnc sine(double period, double amp = 8000) { return tvx::test::sample_sine(period, amp); }
SampleValFnc zero() { return tvx::test::sample_zero(); }

// Mean period in output samples from the rising zero crossings of the second half.
double measure_period(const std::vector<float>& y)
{
    std::vector<double> cross;
    for (size_t i = y.size() / 2; i + 1 < y.size(); ++i)
    {
        if (y[i] < 0 && y[i + 1] >= 0) { cross.push_back(double(i) + y[i] / (y[i] - y[i + 1])); }
    }
    if (cross.size() < 2) { return 0; }
    return (cross.back() - cross.front()) / double(cross.size() - 1);
}

class OscWrapperMultiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CpuOpt::setup();
        _masters.bind(_osc);
    }

    void setup(OscWrapperMulti& osc, const SampleLoadObj& spl, float fs, int mode, int style)
    {
        osc.set_sync_style(style);
        osc.set_sample_freq(fs);
        osc.set_sample_data(spl);
        osc.set_playback_mode(mode);
        osc.kill_ramps();
    }

    std::vector<float> render(OscWrapperMulti& osc, long nbr_spl, long blk_len = 64)
    {
        std::vector<float> y(nbr_spl);
        alignas(16) float  buf[128];
        for (long pos = 0; pos < nbr_spl; pos += blk_len)
        {
            const long n = std::min(blk_len, nbr_spl - pos);
            EXPECT_TRUE(osc.process_block(buf, n));
            std::copy_n(buf, n, y.begin() + pos);
        }
        return y;
    }

    tvx::test::OscMastersDouble _masters;
    OscWrapperMulti             _osc;
};

}  // namespace

TEST(OscWrapperMultiConst, NoteZeroFrequency)
{
    EXPECT_NEAR(OscWrapperMulti::NOTE_0_FREQ, 8.175798915643707, 1e-12);
}

// The integer 2^f of the players against exp2 over every 16-bit fraction: its quartic stays
// within 1e-4 of 2^31 (about 165000 units at worst), exact at 0.
TEST(OscWrapperMultiConst, IntegerPow2FollowsExp2)
{
    double max_err = 0;
    for (int x = 0; x < 65536; ++x)
    {
        const double ref = 2147483648.0 * std::exp2(x / 65536.0);
        max_err          = std::max(max_err, std::fabs(double(dsp::osc_pow2_frac(x)) - ref));
    }
    EXPECT_LE(max_err, 2147483648.0 * 1e-4);
    EXPECT_EQ(dsp::osc_pow2_frac(0), 2147483648u);
}

struct RateCase
{
    const char* name;
    float       out_fs;
    float       spl_fs;
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class OscWrapperMultiRate : public OscWrapperMultiTest,
                            public ::testing::WithParamInterface<RateCase>
{
};

// Note 60 plays the sample at its own rate, note 72 an octave up, whatever the output rate.
TEST_P(OscWrapperMultiRate, NormalModeFollowsTheNote)
{
    const RateCase& c      = GetParam();
    const double    period = 100;  // frames of the sample
    TestSample      spl(4000, c.spl_fs, sine(period));
    setup(_osc, spl, c.out_fs, OscWrapperMulti::PBK_MODE_NORMAL, OscWrapperMulti::SYNC_STYLE_STEP);
    EXPECT_EQ(_osc.get_ref_pitch(),
              basic::round_int(65536 * std::log2(double(c.spl_fs) / c.out_fs)));
    for (const float note : {60.f, 72.f, 53.f})
    {
        _osc.set_keyboard_pitch(note);
        const double expected = period * c.out_fs / c.spl_fs / std::exp2((note - 60) / 12.0);
        EXPECT_NEAR(measure_period(render(_osc, 16384)), expected, expected * 1e-4) << note;
    }
}

INSTANTIATE_TEST_SUITE_P(Engine, OscWrapperMultiRate,
                         ::testing::Values(RateCase{"Equal", 44100.f, 44100.f},
                                           RateCase{"Out48k", 48000.f, 44100.f},
                                           RateCase{"Out96kSpl48k", 96000.f, 48000.f},
                                           RateCase{"Out44kSpl96k", 44100.f, 96000.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OscWrapperMultiTest, EqualRatesGiveReferencePitchZero)
{
    TestSample spl(1000, 48000.f, zero());
    setup(_osc, spl, 48000.f, OscWrapperMulti::PBK_MODE_NORMAL, OscWrapperMulti::SYNC_STYLE_STEP);
    EXPECT_EQ(_osc.get_ref_pitch(), 0);
    const int base = basic::round_int(65536 * std::log2(24000.0 / OscWrapperMulti::NOTE_0_FREQ));
    EXPECT_EQ(_osc.get_max_master_pitch(), base - 1);
}

// Level = whole octaves of the step above 1, clamped to 0..7; step = 2^(pitch - level).
TEST_F(OscWrapperMultiTest, NormalModeChoosesLevelFromStep)
{
    TestSample spl(20000, 44100.f, zero());
    setup(_osc, spl, 44100.f, OscWrapperMulti::PBK_MODE_NORMAL, OscWrapperMulti::SYNC_STYLE_STEP);
    struct Row
    {
        float note;
        int   level;
    };
    for (const Row r : {Row{60.f, 0}, Row{40.f, 0}, Row{71.9f, 0}, Row{72.f, 1}, Row{90.f, 2},
                        Row{143.f, 6}, Row{160.f, 6}})
    {
        _osc.set_keyboard_pitch(r.note);
        _osc.tick(64);
        const dsp::OscSampleMip& p = _osc.use_wrapper_norm().use_osc();
        const int pitch = std::min(basic::round_int((double(r.note) - 60) * 65536 / 12), 0x6FFFF);
        EXPECT_EQ(p.get_slave_pitch(), pitch) << r.note;
        EXPECT_EQ(p.get_level(), r.level) << r.note;
        EXPECT_NEAR(p.get_step().get_val_dbl(), std::exp2(pitch / 65536.0 - r.level), 2e-4)
            << r.note;
    }
}

// Semitones become round_int(s * 65536 / 12), coarse + fine + keyboard.
TEST_F(OscWrapperMultiTest, SemitonesBecomeRoundedPitch)
{
    TestSample spl(1000, 44100.f, zero());
    setup(_osc, spl, 44100.f, OscWrapperMulti::PBK_MODE_SYNC, OscWrapperMulti::SYNC_STYLE_STEP);
    struct Row
    {
        float  kbd;
        double coarse;
        double fine;
    };
    for (const Row r : {Row{60.f, 0, 0}, Row{61.f, 0, 0}, Row{64.5f, -12, 0.37}, Row{0.f, -36, -1},
                        Row{127.f, 36, 1}, Row{60.f, 0, 0.0001}})
    {
        _masters.set(OscWrapperMulti::PhantomIndex_MASTER_COARSE, r.coarse);
        _masters.set(OscWrapperMulti::PhantomIndex_MASTER_FINE, r.fine);
        _osc.set_keyboard_pitch(r.kbd);
        _osc.tick(64);
        const float pitch = float(r.coarse + r.fine + r.kbd);
        EXPECT_FLOAT_EQ(_osc.get_pitch(), pitch);
        EXPECT_EQ(_osc.get_master_pitch(), basic::round_int(double(pitch) * 65536 / 12));
    }
}

// Slave coarse and fine plus the linked keys plus the reference, held at 0x6FFFF.
TEST_F(OscWrapperMultiTest, SlavePitchIsHeldBelowSevenOctaves)
{
    TestSample spl(1000, 96000.f, zero());
    setup(_osc, spl, 44100.f, OscWrapperMulti::PBK_MODE_SYNC, OscWrapperMulti::SYNC_STYLE_STEP);
    const dsp::OscSampleMip& p = _osc.use_wrapper_step().use_osc().use_osc();
    _masters.set(OscWrapperMulti::PhantomIndex_SLAVE_COARSE, 36);
    _masters.set(OscWrapperMulti::PhantomIndex_SLAVE_FINE, 1);
    _osc.tick(64);
    EXPECT_EQ(_osc.get_pbk_pitch(), basic::round_int(37.0 * 65536 / 12));
    EXPECT_EQ(p.get_slave_pitch(), _osc.get_pbk_pitch() + _osc.get_ref_pitch());
    _masters.set(OscWrapperMulti::PhantomIndex_LINK_PITCH, 1.0);
    _osc.set_keyboard_pitch(127.f);
    _osc.tick(64);
    EXPECT_EQ(_osc.get_pbk_pitch(), basic::round_int((37.0 + 67.0) * 65536 / 12));
    EXPECT_EQ(p.get_slave_pitch(), 0x6FFFF);
    EXPECT_EQ(p.get_level(), 6);
    // No lower bound.
    _masters.set(OscWrapperMulti::PhantomIndex_SLAVE_COARSE, -36);
    _osc.set_keyboard_pitch(0.f);
    _osc.tick(64);
    EXPECT_EQ(p.get_slave_pitch(),
              basic::round_int((-35.0 - 60.0) * 65536 / 12) + _osc.get_ref_pitch());
    EXPECT_EQ(p.get_level(), 0);
}

// In "Sync", link pitch 0 keeps the playback rate while the keys move the restart rate;
// link pitch 1 moves both.
TEST_F(OscWrapperMultiTest, LinkPitchDecidesWhetherKeysMovePlayback)
{
    TestSample spl(1000, 44100.f, zero());
    setup(_osc, spl, 44100.f, OscWrapperMulti::PBK_MODE_SYNC, OscWrapperMulti::SYNC_STYLE_STEP);
    const dsp::OscSampleSyncMip& p = _osc.use_wrapper_step().use_osc();
    for (const double link : {0.0, 1.0, 0.5})
    {
        _masters.set(OscWrapperMulti::PhantomIndex_LINK_PITCH, link);
        _osc.set_keyboard_pitch(60.f);
        _osc.tick(64);
        const double period_60 = p.get_period().get_val_dbl();
        EXPECT_EQ(p.use_osc().get_slave_pitch(), 0);
        _osc.set_keyboard_pitch(72.f);
        _osc.tick(64);
        EXPECT_NEAR(p.get_period().get_val_dbl(), period_60 / 2, period_60 * 1e-6) << link;
        EXPECT_EQ(p.use_osc().get_slave_pitch(), basic::round_int(12 * link * 65536 / 12)) << link;
        // Master period: fs / (f0 * 2^(master / 65536)).
        EXPECT_NEAR(p.get_period().get_val_dbl(),
                    44100.0 / (OscWrapperMulti::NOTE_0_FREQ * std::exp2(72.0 / 12)), 0.01);
    }
}

TEST_F(OscWrapperMultiTest, SyncSpeedZeroKeepsTheRestartPosition)
{
    TestSample spl(1000, 44100.f, zero());
    setup(_osc, spl, 44100.f, OscWrapperMulti::PBK_MODE_SYNC, OscWrapperMulti::SYNC_STYLE_STEP);
    _masters.set(OscWrapperMulti::PhantomIndex_SYNC_POS, 0.25);
    _osc.reset_sync_pos();
    render(_osc, 64 * 50);
    EXPECT_EQ(_osc.get_sync_start(), FixedPoint(250.0));
    EXPECT_EQ(_osc.get_sync_pos(), FixedPoint(250.0));
    EXPECT_EQ(_osc.use_wrapper_step().use_osc().get_sync_pos(), FixedPoint(250.0));
}

// speed = (sample rate / output rate) x speed value x 2^((pitch - 60) x link speed / 12),
// added per sample and wrapped at the end of the sample.
TEST_F(OscWrapperMultiTest, PositiveSyncSpeedMovesAndWrapsTheRestartPosition)
{
    TestSample spl(1000, 22050.f, zero());
    setup(_osc, spl, 44100.f, OscWrapperMulti::PBK_MODE_SYNC, OscWrapperMulti::SYNC_STYLE_FADE);
    _masters.set(OscWrapperMulti::PhantomIndex_SYNC_SPEED, 1.5);
    _masters.set(OscWrapperMulti::PhantomIndex_LINK_SPEED, 1.0);
    _osc.set_keyboard_pitch(72.f);
    _osc.tick(64);
    const double speed_val = _osc.get_phantom_val(OscWrapperMulti::PhantomIndex_SYNC_SPEED);
    EXPECT_NEAR(speed_val, 1.5, 1e-5);
    EXPECT_EQ(_osc.get_phantom_val(OscWrapperMulti::PhantomIndex_LINK_SPEED), 1.0);
    const FixedPoint speed(0.5 * speed_val * std::exp(12.0 * 1.0 * OscWrapperMulti::LN2_DIV_12));
    EXPECT_EQ(_osc.get_sync_speed(), speed);
    FixedPoint expected;
    int        nbr_wrap = 0;
    for (int b = 0; b < 20; ++b)
    {
        render(_osc, 64);
        expected += FixedPoint::from_raw(speed.get_raw() * 64);
        if (expected.get_int_val() >= 1000)
        {
            expected.set_int_val(expected.get_int_val() % 1000);
            ++nbr_wrap;
        }
        ASSERT_EQ(_osc.get_sync_pos(), expected) << b;
        ASSERT_EQ(_osc.use_wrapper_fade().use_osc().get_sync_pos(), expected) << b;
    }
    EXPECT_EQ(nbr_wrap, 1);
}

// A negative speed moves the restart position back; before the start it wraps to the end.
TEST_F(OscWrapperMultiTest, NegativeSyncSpeedWrapsBeforeTheStart)
{
    TestSample spl(1000, 44100.f, zero());
    setup(_osc, spl, 44100.f, OscWrapperMulti::PBK_MODE_SYNC, OscWrapperMulti::SYNC_STYLE_STEP);
    _masters.set(OscWrapperMulti::PhantomIndex_SYNC_POS, 0.01);
    _masters.set(OscWrapperMulti::PhantomIndex_SYNC_SPEED, -1.0);
    _osc.reset_sync_pos();
    _osc.tick(64);
    const FixedPoint start = _osc.get_sync_start();
    const FixedPoint speed = _osc.get_sync_speed();
    ASSERT_LT(speed.get_raw(), 0);
    render(_osc, 64);
    FixedPoint expected = start + FixedPoint::from_raw(speed.get_raw() * 64);
    ASSERT_LT(expected.get_int_val(), 0);
    expected.set_int_val(expected.get_int_val() + 1000);
    EXPECT_EQ(_osc.get_sync_pos(), expected);
    EXPECT_EQ(_osc.use_wrapper_step().use_osc().get_sync_pos(), expected);
}

// A new sync position moves only the sync start; the running position jumps at the next reset.
TEST_F(OscWrapperMultiTest, SyncPositionChangeWaitsForTheNextReset)
{
    TestSample spl(2000, 44100.f, zero());
    setup(_osc, spl, 44100.f, OscWrapperMulti::PBK_MODE_SYNC, OscWrapperMulti::SYNC_STYLE_STEP);
    render(_osc, 256);
    _masters.set(OscWrapperMulti::PhantomIndex_SYNC_POS, 0.5);
    render(_osc, 256);
    EXPECT_EQ(_osc.get_sync_start(), FixedPoint(1000.0));
    EXPECT_EQ(_osc.get_sync_pos(), FixedPoint());
    _osc.reset_sync_pos();
    _osc.tick(64);
    EXPECT_EQ(_osc.get_sync_pos(), FixedPoint(1000.0));
    EXPECT_EQ(_osc.use_wrapper_step().use_osc().get_sync_pos(), FixedPoint(1000.0));
    EXPECT_EQ(_osc.use_wrapper_step().use_osc().get_slave_pos(), FixedPoint(1000.0));
}

struct WrapCase
{
    const char* name;
    long        pos;       // read position placed on the player, frames
    long        expected;  // read position before the block
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class OscWrapperMultiWrap : public OscWrapperMultiTest,
                            public ::testing::WithParamInterface<WrapCase>
{
};

// Read positions before the start or past the end come back into [0, length).
TEST_P(OscWrapperMultiWrap, ReadPositionWrapsIntoTheSample)
{
    TestSample spl(1000, 44100.f, zero());
    setup(_osc, spl, 44100.f, OscWrapperMulti::PBK_MODE_NORMAL, OscWrapperMulti::SYNC_STYLE_STEP);
    render(_osc, 64);  // takes the restart of the set-up
    _osc.use_cur_wrapper().do_set_slave_pos(FixedPoint(int32_t(GetParam().pos), 0));
    render(_osc, 10);  // note 60, step 1
    EXPECT_EQ(_osc.use_wrapper_norm().use_osc().get_slave_pos(),
              FixedPoint(int32_t(GetParam().expected + 10), 0));
}

INSTANTIATE_TEST_SUITE_P(Engine, OscWrapperMultiWrap,
                         ::testing::Values(WrapCase{"Start", 0, 0}, WrapCase{"Inside", 300, 300},
                                           WrapCase{"MinusLength", -1000, 0},
                                           WrapCase{"BeforeStart", -250, 750},
                                           WrapCase{"FarBeforeStart", -2250, 750},
                                           WrapCase{"AtEnd", 1000, 0},
                                           WrapCase{"PastEnd", 2750, 750},
                                           WrapCase{"LastFrame", 999, 999},
                                           WrapCase{"JustBeforeStart", -1, 999},
                                           WrapCase{"Int32Max", 2147483647, 647},
                                           WrapCase{"Int32Min", -2147483647 - 1, 352}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ChangeCase
{
    const char* name;
    PI          index;
    double      val;
    int         mode;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class OscWrapperMultiChange : public OscWrapperMultiTest,
                              public ::testing::WithParamInterface<ChangeCase>
{
};

// The block skips the updates while no copy raised its flag: one value changed after quiet
// blocks leaves the oscillator as one set up with that value from the start.
TEST_P(OscWrapperMultiChange, ChangeAfterQuietBlocksReachesTheOscillator)
{
    const ChangeCase&           c = GetParam();
    TestSample                  spl(1000, 44100.f, sine(100));
    tvx::test::OscMastersDouble masters_b;
    OscWrapperMulti             osc_b;
    masters_b.bind(osc_b);
    // A moving restart position, so that the link to the speed shows.
    _masters.set(PI::PhantomIndex_SYNC_SPEED, 0.5);
    masters_b.set(PI::PhantomIndex_SYNC_SPEED, 0.5);
    masters_b.set(c.index, c.val);
    for (OscWrapperMulti* osc : {&_osc, &osc_b})
    {
        setup(*osc, spl, 44100.f, c.mode, OscWrapperMulti::SYNC_STYLE_STEP);
        osc->set_keyboard_pitch(67.f);
    }
    render(_osc, 64 * 5);
    _masters.set(c.index, c.val);
    render(_osc, 64 * 3, 17);
    render(osc_b, 64 * 8);
    EXPECT_EQ(_osc.get_pitch(), osc_b.get_pitch());
    EXPECT_EQ(_osc.get_master_pitch(), osc_b.get_master_pitch());
    EXPECT_EQ(_osc.get_pbk_pitch(), osc_b.get_pbk_pitch());
    EXPECT_EQ(_osc.get_link_factor(), osc_b.get_link_factor());
    EXPECT_EQ(_osc.get_sync_start(), osc_b.get_sync_start());
    EXPECT_EQ(_osc.get_sync_speed(), osc_b.get_sync_speed());
    EXPECT_EQ(_osc.use_wrapper_step().use_osc().use_osc().get_slave_pitch(),
              osc_b.use_wrapper_step().use_osc().use_osc().get_slave_pitch());
    EXPECT_EQ(_osc.use_wrapper_norm().use_osc().get_slave_pitch(),
              osc_b.use_wrapper_norm().use_osc().get_slave_pitch());
}

INSTANTIATE_TEST_SUITE_P(
    Engine, OscWrapperMultiChange,
    ::testing::Values(
        ChangeCase{"MasterCoarse", PI::PhantomIndex_MASTER_COARSE, 7, OscWrapperMulti::PBK_MODE_SYNC},
        ChangeCase{"MasterFine", PI::PhantomIndex_MASTER_FINE, 0.5, OscWrapperMulti::PBK_MODE_SYNC},
        ChangeCase{"SlaveCoarse", PI::PhantomIndex_SLAVE_COARSE, -5, OscWrapperMulti::PBK_MODE_SYNC},
        ChangeCase{"SlaveFine", PI::PhantomIndex_SLAVE_FINE, 0.25, OscWrapperMulti::PBK_MODE_SYNC},
        ChangeCase{"SyncPos", PI::PhantomIndex_SYNC_POS, 0.4, OscWrapperMulti::PBK_MODE_SYNC},
        ChangeCase{"SyncSpeed", PI::PhantomIndex_SYNC_SPEED, 1.5, OscWrapperMulti::PBK_MODE_SYNC},
        ChangeCase{"LinkPitch", PI::PhantomIndex_LINK_PITCH, 0.5, OscWrapperMulti::PBK_MODE_SYNC},
        ChangeCase{"LinkSpeed", PI::PhantomIndex_LINK_SPEED, 1.0, OscWrapperMulti::PBK_MODE_SYNC},
        ChangeCase{"NormalMasterCoarse", PI::PhantomIndex_MASTER_COARSE, -3,
                   OscWrapperMulti::PBK_MODE_NORMAL},
        ChangeCase{"NormalSlaveFine", PI::PhantomIndex_SLAVE_FINE, -0.75,
                   OscWrapperMulti::PBK_MODE_NORMAL}),
    [](const auto& info) { return std::string(info.param.name); });

// A sync position at the very end restarts at the end, which the block wraps to 0.
TEST_F(OscWrapperMultiTest, SyncStartAtTheEndWrapsToZero)
{
    TestSample spl(1000, 44100.f, zero());
    setup(_osc, spl, 44100.f, OscWrapperMulti::PBK_MODE_NORMAL, OscWrapperMulti::SYNC_STYLE_STEP);
    _masters.set(OscWrapperMulti::PhantomIndex_SYNC_POS, 1.0);
    _osc.reset_sync_pos();
    render(_osc, 10);
    EXPECT_EQ(_osc.get_sync_start(), FixedPoint(1000.0));
    EXPECT_EQ(_osc.use_wrapper_norm().use_osc().get_slave_pos(), FixedPoint(10.0));
    EXPECT_EQ(_osc.get_sync_pos(), FixedPoint());
}

TEST_F(OscWrapperMultiTest, NewSampleResetsEveryPosition)
{
    TestSample spl_a(3000, 44100.f, sine(77));
    TestSample spl_b(500, 22050.f, sine(50));
    setup(_osc, spl_a, 44100.f, OscWrapperMulti::PBK_MODE_SYNC, OscWrapperMulti::SYNC_STYLE_FADE);
    _masters.set(OscWrapperMulti::PhantomIndex_SYNC_POS, 0.4);
    _masters.set(OscWrapperMulti::PhantomIndex_SYNC_SPEED, 0.7);
    for (int m = 0; m < 3; ++m)
    {
        _osc.set_playback_mode(m == 2 ? 0 : 1);
        _osc.set_sync_style(m);
        _osc.reset_sync_pos();
        render(_osc, 640);
    }
    _osc.set_sample_data(spl_b);
    EXPECT_EQ(_osc.get_len(), 500);
    EXPECT_EQ(_osc.use_wrapper_norm().use_osc().get_slave_pos(), FixedPoint());
    EXPECT_EQ(_osc.use_wrapper_step().use_osc().get_slave_pos(), FixedPoint());
    EXPECT_EQ(_osc.use_wrapper_step().use_osc().get_sync_pos(), FixedPoint());
    EXPECT_EQ(_osc.use_wrapper_fade().use_osc().get_slave_pos(), FixedPoint());
    EXPECT_EQ(_osc.use_wrapper_fade().use_osc().get_sync_pos(), FixedPoint());
    EXPECT_EQ(_osc.use_wrapper_norm().use_osc().use_sample_data().use_table(0),
              spl_b.use_sample_data().use_table(0));
    // The running restart position, the start and the speed follow the new sample at once.
    EXPECT_EQ(_osc.get_sync_pos(), FixedPoint());
    const double pos_val   = _osc.get_phantom_val(OscWrapperMulti::PhantomIndex_SYNC_POS);
    const double speed_val = _osc.get_phantom_val(OscWrapperMulti::PhantomIndex_SYNC_SPEED);
    EXPECT_NEAR(pos_val, 0.4, 1e-6);
    EXPECT_NEAR(speed_val, 0.7, 1e-5);
    EXPECT_EQ(_osc.get_sync_start(), FixedPoint(500 * pos_val));
    EXPECT_EQ(_osc.get_sync_speed(), FixedPoint(speed_val * 22050.0 / 44100.0));
    render(_osc, 64);
    FixedPoint expected = FixedPoint::from_raw(_osc.get_sync_speed().get_raw() * 64);
    EXPECT_EQ(_osc.get_sync_pos(), expected);
}

// A retrigger restarts at the sync start with the wrapper's state cleared.
TEST_F(OscWrapperMultiTest, RetriggerRestartsAtSyncStartWithClearedState)
{
    TestSample spl(3000, 44100.f, sine(77));
    setup(_osc, spl, 44100.f, OscWrapperMulti::PBK_MODE_SYNC, OscWrapperMulti::SYNC_STYLE_STEP);
    _masters.set(OscWrapperMulti::PhantomIndex_SYNC_POS, 0.5);
    _masters.set(OscWrapperMulti::PhantomIndex_SYNC_SPEED, 0.3);
    render(_osc, 1000);
    _osc.reset_sync_pos();
    _osc.tick(0);
    const dsp::OscSampleSyncMip& step = _osc.use_wrapper_step().use_osc();
    EXPECT_EQ(step.get_slave_pos(), FixedPoint(1500.0));
    EXPECT_EQ(step.get_sync_pos(), FixedPoint(1500.0));
    EXPECT_EQ(step.get_countdown(), FixedPoint::from_raw(1));

    _osc.set_sync_style(OscWrapperMulti::SYNC_STYLE_FADE);
    render(_osc, 1000);
    _osc.reset_sync_pos();
    _osc.tick(0);
    const dsp::OscSampleSyncFadeMip& fade = _osc.use_wrapper_fade().use_osc();
    EXPECT_EQ(fade.get_slave_pos(), FixedPoint(1500.0));
    EXPECT_EQ(fade.get_countdown(), FixedPoint());
    EXPECT_EQ(fade.get_gain(0), 0);
    EXPECT_EQ(fade.get_gain(1), 0);

    _osc.set_playback_mode(OscWrapperMulti::PBK_MODE_NORMAL);
    render(_osc, 1000);
    _osc.reset_sync_pos();
    _osc.tick(0);
    EXPECT_EQ(_osc.use_wrapper_norm().use_osc().get_slave_pos(), FixedPoint(1500.0));
}

struct ModeCase
{
    const char* name;
    int         mode;
    int         style;
    int         wrapper;  // 0 normal, 1 step, 2 fade
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class OscWrapperMultiMode : public OscWrapperMultiTest,
                            public ::testing::WithParamInterface<ModeCase>
{
};

// The mode picks the wrapper; "Normal" ignores the slave transposition, "Sync" applies it.
TEST_P(OscWrapperMultiMode, ModeAndStyleChooseTheWrapper)
{
    const ModeCase& c = GetParam();
    TestSample      spl(3000, 44100.f, sine(77));
    setup(_osc, spl, 44100.f, OscWrapperMulti::PBK_MODE_SYNC, OscWrapperMulti::SYNC_STYLE_STEP);
    _masters.set(OscWrapperMulti::PhantomIndex_SLAVE_COARSE, 7);
    _osc.set_keyboard_pitch(64.f);
    _osc.set_sync_style(c.style);
    _osc.set_playback_mode(c.mode);
    render(_osc, 128);
    const OscWrapperInterface* arr[] = {&_osc.use_wrapper_norm(), &_osc.use_wrapper_step(),
                                        &_osc.use_wrapper_fade()};
    EXPECT_EQ(&_osc.use_cur_wrapper(), arr[c.wrapper]);
    const double semis = (c.mode == 0) ? 4.0 : 7.0;  // link pitch 0 in "Sync"
    EXPECT_EQ(_osc.get_pbk_pitch(), basic::round_int(semis * 65536 / 12));
}

INSTANTIATE_TEST_SUITE_P(Engine, OscWrapperMultiMode,
                         ::testing::Values(ModeCase{"Normal", 0, 1, 0},
                                           ModeCase{"NormalFadeStyle", 0, 0, 0},
                                           ModeCase{"Step", 1, 1, 1}, ModeCase{"Fade", 1, 0, 2},
                                           ModeCase{"UnknownStyleKeepsStep", 1, 5, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OscWrapperMultiTest, WithoutSampleOutputIsSilentAndFalse)
{
    alignas(16) float buf[64];
    std::fill_n(buf, 64, 3.f);
    EXPECT_FALSE(_osc.process_block(buf, 64));
    for (float v : buf) { ASSERT_EQ(v, 0.f); }

    TestSample spl(1000, 44100.f, sine(50));
    setup(_osc, spl, 44100.f, OscWrapperMulti::PBK_MODE_NORMAL, OscWrapperMulti::SYNC_STYLE_STEP);
    EXPECT_TRUE(_osc.process_block(buf, 64));
    _osc.remove_sample_data();
    EXPECT_EQ(_osc.get_len(), -1);
    std::fill_n(buf, 64, 3.f);
    EXPECT_FALSE(_osc.process_block(buf, 64));
    for (float v : buf) { ASSERT_EQ(v, 0.f); }
}

// The output is the player's integers, first one of each block plus one, through the
// compressor: checked bit-exact against the bare player and compressor.
TEST_F(OscWrapperMultiTest, OutputIsThePlayerThroughTheCompressor)
{
    TestSample spl(3000, 44100.f, sine(77));
    setup(_osc, spl, 48000.f, OscWrapperMulti::PBK_MODE_NORMAL, OscWrapperMulti::SYNC_STYLE_STEP);
    _osc.set_keyboard_pitch(67.f);
    _osc.set_autogain(0.5);

    dsp::OscSampleMip ref;
    ref.set_sample_data(spl.use_sample_data());
    ref.set_slave_pitch(basic::round_int(7.0 * 65536 / 12) +
                        basic::round_int(65536 * std::log2(44100.0 / 48000.0)));
    OscCompressor comp;
    comp.set_sample_freq(48000.f);
    comp.set_autogain(0.5f);

    alignas(16) float out[64];
    alignas(16) int   ints[64];
    alignas(16) float expected[64];
    for (int b = 0; b < 100; ++b)
    {
        ASSERT_TRUE(_osc.process_block(out, 64));
        ref.process_block(ints, 64);
        ints[0] += 1;
        comp.process_block(expected, ints, 64);
        for (int i = 0; i < 64; ++i) { ASSERT_EQ(out[i], expected[i]) << b << " " << i; }
        // the bare player loops only when told
        FixedPoint p = ref.get_slave_pos();
        p.set_int_val(p.get_int_val() % 3000);
        ref.set_slave_pos(p);
    }
}

TEST_F(OscWrapperMultiTest, SilentSampleGivesOnlyTheIncrementedFirstSample)
{
    TestSample spl(1000, 44100.f, zero());
    setup(_osc, spl, 44100.f, OscWrapperMulti::PBK_MODE_SYNC, OscWrapperMulti::SYNC_STYLE_FADE);
    OscCompressor comp;
    comp.set_sample_freq(44100.f);
    alignas(16) float out[64];
    alignas(16) int   ints[64] = {};
    alignas(16) float expected[64];
    for (int b = 0; b < 4; ++b)
    {
        std::fill_n(ints, 64, 0);
        ints[0] = 1;
        comp.process_block(expected, ints, 64);
        ASSERT_TRUE(_osc.process_block(out, 64));
        for (int i = 0; i < 64; ++i) { ASSERT_EQ(out[i], expected[i]) << b << " " << i; }
    }
    EXPECT_GT(out[0], 0.f);
}

// A new output rate with the same note must move the crossfade player's restart period too.
TEST_F(OscWrapperMultiTest, FadePeriodFollowsTheOutputRate)
{
    TestSample spl(1000, 44100.f, zero());
    setup(_osc, spl, 44100.f, OscWrapperMulti::PBK_MODE_SYNC, OscWrapperMulti::SYNC_STYLE_FADE);
    _osc.set_keyboard_pitch(69.f);
    for (const float fs : {44100.f, 96000.f, 48000.f})
    {
        _osc.set_sample_freq(fs);
        EXPECT_NEAR(_osc.use_wrapper_fade().use_osc().get_period().get_val_dbl(), fs / 440.0,
                    fs / 440.0 * 1e-4)
            << fs;
    }
}

TEST_F(OscWrapperMultiTest, ProcessAndTickAllocateNothing)
{
    TestSample spl(3000, 44100.f, sine(77));
    setup(_osc, spl, 44100.f, OscWrapperMulti::PBK_MODE_SYNC, OscWrapperMulti::SYNC_STYLE_STEP);
    alignas(16) float     buf[64];
    tvx::test::AllocGuard guard;
    for (int m = 0; m < 3; ++m)
    {
        _osc.set_playback_mode(m == 2 ? 0 : 1);
        _osc.set_sync_style(m);
        _masters.set(OscWrapperMulti::PhantomIndex_SYNC_SPEED, 0.1 * m);
        _masters.set(OscWrapperMulti::PhantomIndex_LINK_PITCH, 0.5);
        _osc.kill_ramps();
        _osc.tick(64);
        for (int b = 0; b < 20; ++b) { _osc.process_block(buf, 64); }
    }
    EXPECT_EQ(guard.get_count(), 0u);
}

namespace
{

// Each level in its own mapping between two inaccessible pages, its guard zones touching one
// of them: any read past the guard zones on that side faults.
class ProtectedSample : public tvx::test::MemorySampleObj
{
public:
    ProtectedSample(long len, float fs, bool rear_flag, const SampleValFnc& fnc)
    {
        _sample_freq   = fs;
        const long pg  = sysconf(_SC_PAGESIZE);
        long       lvl = len;
        for (int k = 0; k < NBR_LEVELS; ++k)
        {
            const long bytes = (GUARD_BEFORE + lvl + GUARD_AFTER) * long(sizeof(short));
            const long data  = (bytes + pg - 1) / pg * pg;
            char* base  = static_cast<char*>(mmap(nullptr, data + 2 * pg, PROT_READ | PROT_WRITE,
                                                  MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
            _map_arr[k] = {base, data + 2 * pg};
            mprotect(base, pg, PROT_NONE);
            mprotect(base + pg + data, pg, PROT_NONE);
            char*  start = rear_flag ? base + pg + data - bytes : base + pg;
            short* table = reinterpret_cast<short*>(start) + GUARD_BEFORE;
            for (long i = -GUARD_BEFORE; i < lvl + GUARD_AFTER; ++i) { table[i] = fnc(k, i); }
            use_sample_data().set_level(k, table, lvl);
            lvl = (lvl + 1) >> 1;
        }
    }
    ~ProtectedSample() override
    {
        for (auto& m : _map_arr) { munmap(m.first, m.second); }
    }

private:
    std::array<std::pair<char*, long>, NBR_LEVELS> _map_arr = {};
};

// Random notes, transpositions, links, sync positions and speeds over the full parameter
// ranges, in blocks of 64 and 128, retriggering now and then.
void run_random(int mode, int style, bool rear_flag, float spl_fs)
{
    ProtectedSample             spl(2345, spl_fs, rear_flag, sine(97));
    tvx::test::OscMastersDouble masters;
    OscWrapperMulti             osc;
    masters.bind(osc);
    osc.set_sync_style(style);
    osc.set_sample_freq(44100.f);
    osc.set_sample_data(spl);
    osc.set_playback_mode(mode);
    osc.set_autogain(0.3);
    std::mt19937                           rng(777);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    alignas(16) float                      buf[128];
    for (int blk = 0; blk < 20000; ++blk)
    {
        if (blk % 16 == 0)
        {
            osc.set_keyboard_pitch(float(u(rng) * 140));
            masters.set(PI::PhantomIndex_MASTER_COARSE, u(rng) * 72 - 36);
            masters.set(PI::PhantomIndex_SLAVE_COARSE, u(rng) * 72 - 36);
            masters.set(PI::PhantomIndex_SLAVE_FINE, u(rng) * 2 - 1);
            masters.set(PI::PhantomIndex_SYNC_SPEED, u(rng) * 8 - 4);
            masters.set(PI::PhantomIndex_LINK_PITCH, u(rng) * 2 - 1);
            masters.set(PI::PhantomIndex_LINK_SPEED, u(rng) * 2);
        }
        if (blk % 97 == 0)
        {
            masters.set(PI::PhantomIndex_SYNC_POS, u(rng));
            osc.reset_sync_pos();
        }
        if (blk % 1001 == 0) { osc.kill_ramps(); }
        osc.process_block(buf, (blk % 3 == 0) ? 128 : 64);
    }
}

}  // namespace

struct GuardCase
{
    const char* name;
    int         mode;
    int         style;
    float       spl_fs;
};

void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class OscWrapperMultiGuardDeathTest : public ::testing::TestWithParam<GuardCase>
{
};

// Reads stay inside the guard zones: a read past them on either side would fault.
TEST_P(OscWrapperMultiGuardDeathTest, RandomRunStaysInsideTheGuardZones)
{
    CpuOpt::setup();
    const GuardCase& c = GetParam();
    for (const bool rear_flag : {false, true})
    {
        EXPECT_EXIT(
            {
                run_random(c.mode, c.style, rear_flag, c.spl_fs);
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "")
            << (rear_flag ? "after the end" : "before the start");
    }
}

INSTANTIATE_TEST_SUITE_P(Engine, OscWrapperMultiGuardDeathTest,
                         ::testing::Values(GuardCase{"Normal", 0, 1, 44100.f},
                                           GuardCase{"Step", 1, 1, 44100.f},
                                           GuardCase{"Fade", 1, 0, 44100.f},
                                           GuardCase{"StepFastSample", 1, 1, 96000.f},
                                           GuardCase{"FadeFastSample", 1, 0, 96000.f}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace
{

// The bare sync players set up as the oscillator must set them: note 69, slave pitch from the
// rates, restart position 0, cleared.
template <class P>
void run_bare_sync(P& ref, const SampleLoadObj& spl, float fs, long nbr_blk,
                   std::vector<float>& out)
{
    const int base = basic::round_int(65536 * std::log2((fs / 2.0) / OscWrapperMulti::NOTE_0_FREQ));
    ref.set_sample_data(spl.use_sample_data());
    ref.set_base_pitch(base);
    ref.set_master_pitch(basic::round_int(69.0 * 65536 / 12));
    ref.set_slave_pitch(basic::round_int(65536 * std::log2(spl.get_sample_freq() / fs)));
    ref.set_sync_pos(FixedPoint());
    ref.set_slave_pos(FixedPoint());
    ref.clear_buffers();
    OscCompressor comp;
    comp.set_sample_freq(fs);
    alignas(16) int ints[64];
    out.resize(nbr_blk * 64);
    for (long b = 0; b < nbr_blk; ++b)
    {
        FixedPoint p = ref.get_slave_pos();
        const int  r = p.get_int_val() % int(spl.use_sample_data().get_len(0));
        p.set_int_val(r < 0 ? r + int(spl.use_sample_data().get_len(0)) : r);
        ref.set_slave_pos(p);
        if constexpr (std::is_same_v<P, dsp::OscSampleSyncFadeMip>) { ref.wrap_osc_pos(); }
        ref.process_block(ints, 64);
        ints[0] += 1;
        comp.process_block(out.data() + b * 64, ints, 64);
    }
}

}  // namespace

// "Step" and "Fade" at note 69 give exactly what the bare players give when set up by hand.
TEST_F(OscWrapperMultiTest, SyncModesMatchTheBarePlayers)
{
    TestSample spl(3000, 48000.f, sine(77));
    for (const int style : {OscWrapperMulti::SYNC_STYLE_STEP, OscWrapperMulti::SYNC_STYLE_FADE})
    {
        OscWrapperMulti osc;
        setup(osc, spl, 44100.f, OscWrapperMulti::PBK_MODE_SYNC, style);
        osc.set_keyboard_pitch(69.f);
        const std::vector<float> y = render(osc, 64 * 50);
        std::vector<float>       expected;
        if (style == OscWrapperMulti::SYNC_STYLE_STEP)
        {
            dsp::OscSampleSyncMip ref;
            ref.set_steptable(OscWrapperSync::use_default_steptable());
            run_bare_sync(ref, spl, 44100.f, 50, expected);
        }
        else
        {
            dsp::OscSampleSyncFadeMip ref;
            run_bare_sync(ref, spl, 44100.f, 50, expected);
        }
        ASSERT_EQ(y, expected) << style;
    }
}

// At a fast sync speed the crossfade player restarts on the looped position, never past the
// sample: both heads stay inside the guard zones of their level after every block.
TEST_F(OscWrapperMultiTest, FadeRestartsOnTheLoopAtFastSyncSpeed)
{
    TestSample spl(2000, 44100.f, sine(77));
    setup(_osc, spl, 44100.f, OscWrapperMulti::PBK_MODE_SYNC, OscWrapperMulti::SYNC_STYLE_FADE);
    _masters.set(OscWrapperMulti::PhantomIndex_SYNC_SPEED, 4.0);
    _masters.set(OscWrapperMulti::PhantomIndex_LINK_SPEED, 2.0);
    _osc.set_keyboard_pitch(96.f);  // 4 x 2^6 = 256 frames per output sample
    const dsp::OscSampleSyncFadeMip& fade = _osc.use_wrapper_fade().use_osc();
    for (int b = 0; b < 500; ++b)
    {
        render(_osc, (b % 3 == 0) ? 128 : 64, 128);
        for (int h = 0; h < 2; ++h)
        {
            const long pos = fade.use_osc(h).get_pos().get_int_val();
            const long len = fade.use_osc(h).get_level_len();
            ASSERT_GE(pos - 1, -GUARD_BEFORE) << b << " " << h;
            ASSERT_LT(pos + 2, len + GUARD_AFTER) << b << " " << h;
        }
        ASSERT_GE(fade.get_sync_pos().get_int_val(), 0);
        ASSERT_LT(fade.get_sync_pos().get_int_val(), 2000);
    }
    EXPECT_GT(_osc.get_sync_speed().get_int_val(), 200);
}

// Each per-voice copy raises the flag of its group; the oscillator's tick acts on it and lowers
// it.
TEST_F(OscWrapperMultiTest, ValueRaisesItsFlagUntilTheNextTick)
{
    const OscWrapperMulti::Flag flag_arr[] = {
        OscWrapperMulti::Flag_PITCH_TRANSP, OscWrapperMulti::Flag_PITCH_TRANSP,
        OscWrapperMulti::Flag_PBK_TRANSP,   OscWrapperMulti::Flag_PBK_TRANSP,
        OscWrapperMulti::Flag_SYNC_POS,     OscWrapperMulti::Flag_SYNC_SPEED,
        OscWrapperMulti::Flag_LINK_PITCH,   OscWrapperMulti::Flag_LINK_SPEED};
    for (int i = 0; i < OscWrapperMulti::PhantomIndex_NBR_ELT; ++i)
    {
        _osc.tick(64);
        _masters.set(OscWrapperMulti::PhantomIndex(i), 0.5);
        // The copy notices the change at its own tick, inside the oscillator's.
        _osc.use_phantom(OscWrapperMulti::PhantomIndex(i)).tick(64);
        for (int f = 0; f < OscWrapperMulti::Flag_NBR_ELT; ++f)
        {
            EXPECT_EQ(_osc.is_flag_raised(OscWrapperMulti::Flag(f)), f == flag_arr[i]) << i;
        }
        _osc.tick(64);
        EXPECT_FALSE(_osc.is_flag_raised(flag_arr[i])) << i;
    }
}

// The sync speed holds the ratio of the sample's rate to the output rate.
TEST_F(OscWrapperMultiTest, SyncSpeedFollowsTheOutputRate)
{
    TestSample spl(1000, 44100.f, zero());
    setup(_osc, spl, 44100.f, OscWrapperMulti::PBK_MODE_SYNC, OscWrapperMulti::SYNC_STYLE_STEP);
    _masters.set(OscWrapperMulti::PhantomIndex_SYNC_SPEED, 2.0);
    _osc.tick(64);
    const double speed_val = _osc.get_phantom_val(OscWrapperMulti::PhantomIndex_SYNC_SPEED);
    EXPECT_NEAR(speed_val, 2.0, 1e-5);
    EXPECT_EQ(_osc.get_sync_speed(), FixedPoint(speed_val));
    _osc.set_sample_freq(88200.f);
    EXPECT_EQ(_osc.get_sync_speed(), FixedPoint(0.5 * speed_val));
}

// The copies are bound in index order to the oscillator's parameters and follow the tempo.
TEST_F(OscWrapperMultiTest, InitBindsCopiesToParametersAndTempo)
{
    tvx::test::ZdmDspDouble& dsp = _masters.use_dsp();
    ASSERT_EQ(dsp.get_nbr_tempo(), 2 * OscWrapperMulti::PhantomIndex_NBR_ELT);
    for (int i = 0; i < OscWrapperMulti::PhantomIndex_NBR_ELT; ++i)
    {
        ParamPhantomBase& ph = _osc.use_phantom(PI(i));
        EXPECT_EQ(ph.get_master(), &_masters.use(PI(i))) << i;
        EXPECT_EQ(&dsp.use_tempo(OscWrapperMulti::PhantomIndex_NBR_ELT + i),
                  static_cast<mppi::TempoParamBase*>(&ph))
            << i;
    }
    EXPECT_NE(dynamic_cast<ParamPhantomSyncSpd*>(&_osc.use_phantom(PI::PhantomIndex_SYNC_SPEED)),
              nullptr);
    using Coarse = ParamPhantomAdditive<50, 1>;
    EXPECT_NE(dynamic_cast<Coarse*>(&_osc.use_phantom(PI::PhantomIndex_SLAVE_COARSE)), nullptr);
}

// A note starts the copies' envelopes: an envelope on the slave coarse transposition moves the
// playback pitch while the note holds, and leaves it with the release.
TEST_F(OscWrapperMultiTest, NoteDrivesTheCopiesEnvelopes)
{
    TestSample spl(1000, 44100.f, zero());
    setup(_osc, spl, 44100.f, OscWrapperMulti::PBK_MODE_SYNC, OscWrapperMulti::SYNC_STYLE_STEP);
    mppi::AdsrModWrapper& adsr = _masters.use(PI::PhantomIndex_SLAVE_COARSE).use_adsr();
    adsr.use_amount()->set_val_nat(0.24);  // 12 semitones
    adsr.use_sus_time()->set_val_nat(256.0);
    adsr.use_sus_lvl()->set_val_nat(1.0);
    _osc.update_env(PI::PhantomIndex_SLAVE_COARSE);
    _osc.tick(64);
    EXPECT_EQ(_osc.get_pbk_pitch(), 0);

    _osc.note_on(60, 1.f);
    _osc.tick(64);
    EXPECT_NEAR(_osc.get_phantom_val(PI::PhantomIndex_SLAVE_COARSE), 12.0, 0.01);
    EXPECT_NEAR(_osc.get_pbk_pitch(), 65536, 100);

    _osc.note_off();
    _osc.tick(64);
    _osc.tick(64);
    EXPECT_NEAR(_osc.get_phantom_val(PI::PhantomIndex_SLAVE_COARSE), 0.0, 1e-6);
    EXPECT_EQ(_osc.get_pbk_pitch(), 0);
}

// update_lfo refreshes only the copy asked for; its resync then restarts it at each note.
TEST_F(OscWrapperMultiTest, LfoSettingsReachTheCopyAskedFor)
{
    mppi::LfoModWrapper& lfo = _masters.use(PI::PhantomIndex_SYNC_POS).use_lfo();
    lfo.use_depth()->set_val_nat(0.5);
    lfo.use_resync()->set_val_nat(0.25);
    _osc.update_lfo(PI::PhantomIndex_LINK_PITCH);
    EXPECT_FALSE(_osc.use_phantom(PI::PhantomIndex_SYNC_POS).is_lfo_running());
    _osc.update_lfo(PI::PhantomIndex_SYNC_POS);
    const ParamPhantomBase& ph = _osc.use_phantom(PI::PhantomIndex_SYNC_POS);
    EXPECT_TRUE(ph.is_lfo_running());
    for (int note = 0; note < 2; ++note)
    {
        _osc.note_on(60 + note, 1.f);
        EXPECT_NEAR(ph.get_cur_phase(), 0.25f, 1e-6);
        for (int b = 0; b < 20; ++b) { _osc.tick(64); }
        EXPECT_GT(std::fabs(ph.get_cur_phase() - 0.25f), 0.01f);
    }
}

// With the copies' own inertia, a reset ends their glides: kill_ramps those of the pitches and
// links, a sync reset only those of the sync position and speed.
TEST_F(OscWrapperMultiTest, ResetsEndTheCopiesGlides)
{
    TestSample spl(1000, 44100.f, zero());
    setup(_osc, spl, 44100.f, OscWrapperMulti::PBK_MODE_SYNC, OscWrapperMulti::SYNC_STYLE_STEP);
    _osc.tick(64);
    for (int i = 0; i < OscWrapperMulti::PhantomIndex_NBR_ELT; ++i)
    {
        _osc.use_phantom(PI(i)).set_inertia_time(0.1f);
    }
    _masters.set(PI::PhantomIndex_MASTER_COARSE, 12.0);
    _masters.set(PI::PhantomIndex_SYNC_POS, 0.5);
    _osc.tick(64);
    EXPECT_LT(_osc.get_phantom_val(PI::PhantomIndex_MASTER_COARSE), 1.0);  // gliding
    EXPECT_LT(_osc.get_phantom_val(PI::PhantomIndex_SYNC_POS), 0.1);

    _osc.reset_sync_pos();
    _osc.tick(64);
    EXPECT_LT(_osc.get_phantom_val(PI::PhantomIndex_MASTER_COARSE), 1.0);
    EXPECT_NEAR(_osc.get_phantom_val(PI::PhantomIndex_SYNC_POS), 0.5, 1e-6);
    EXPECT_EQ(_osc.get_sync_pos(), FixedPoint(500.0));

    _osc.kill_ramps();
    _osc.tick(64);
    EXPECT_NEAR(_osc.get_phantom_val(PI::PhantomIndex_MASTER_COARSE), 12.0, 1e-5);
    EXPECT_FLOAT_EQ(_osc.get_pitch(),
                    float(60 + _osc.get_phantom_val(PI::PhantomIndex_MASTER_COARSE)));

    _masters.set(PI::PhantomIndex_LINK_SPEED, 2.0);
    _osc.tick(64);
    EXPECT_LT(_osc.get_phantom_val(PI::PhantomIndex_LINK_SPEED), 0.1);
    _osc.clear_buffers();
    EXPECT_NEAR(_osc.get_phantom_val(PI::PhantomIndex_LINK_SPEED), 2.0, 1e-6);
}

// The editor writes the oscillator's parameters while the audio thread renders.
class OscWrapperMultiConcurrency : public OscWrapperMultiTest
{
};

TEST_F(OscWrapperMultiConcurrency, WriterAgainstRendering)
{
    TestSample spl(1000, 44100.f, sine(77));
    setup(_osc, spl, 44100.f, OscWrapperMulti::PBK_MODE_SYNC, OscWrapperMulti::SYNC_STYLE_FADE);
    std::atomic<bool> done{false};
    std::thread       writer(
        [&]
        {
            for (int i = 0; i <= 2000; ++i)
            {
                const double x = double(i % 100) / 100;
                _masters.set(PI::PhantomIndex_MASTER_COARSE, 72 * x - 36);
                _masters.set(PI::PhantomIndex_SYNC_POS, x);
                _masters.use(PI::PhantomIndex_SYNC_POS).set_phase(float(x));
            }
            done.store(true);
        });
    alignas(16) float buf[64];
    while (!done.load())
    {
        ASSERT_TRUE(_osc.process_block(buf, 64));
        ASSERT_GE(_osc.get_pitch(), 60.f - 36.f);
        ASSERT_LE(_osc.get_pitch(), 60.f + 36.f);
    }
    writer.join();
    _osc.process_block(buf, 64);
    EXPECT_NEAR(_osc.get_phantom_val(PI::PhantomIndex_SYNC_POS), 0.0, 1e-6);
}

namespace
{

// One block of n: oscillators 0 and 1 alone with the plain loops into out[0] and out[1], 2 and
// 3 as a voice's pair with the fast loops into out[2] and out[3]; whether every flag came up.
bool render_alone_and_pair(OscWrapperMulti (&osc)[4], float (&out)[4][136], long n)
{
    bool alone_flag = true;
    {
        FastLoops::Scope scope(false);
        for (int k = 0; k < 2; ++k) { alone_flag &= osc[k].process_block(out[k], n); }
    }
    bool flag[2] = {false, false};
    OscWrapperMulti::process_block_pair(osc[2], out[2], flag[0], osc[3], out[3], flag[1], n);
    return alone_flag && flag[0] && flag[1];
}

struct FastWayCase
{
    const char* name;
    int         mode;
    int         style;
    double      autogain;
};

class OscWrapperMultiFast : public ::testing::TestWithParam<FastWayCase>
{
protected:
    // Bound to its masters, playing the sample in mode and style, moving restart position.
    static void setup_osc(OscWrapperMulti& osc, tvx::test::OscMastersDouble& masters,
                          const SampleLoadObj& spl, int mode, int style, double autogain)
    {
        masters.bind(osc);
        osc.set_sync_style(style);
        osc.set_sample_freq(44100.f);
        osc.set_sample_data(spl);
        osc.set_playback_mode(mode);
        osc.set_autogain(autogain);
        masters.set(PI::PhantomIndex_SLAVE_COARSE, 5);
        masters.set(PI::PhantomIndex_SYNC_POS, 0.3);
        masters.set(PI::PhantomIndex_SYNC_SPEED, 0.2);
        masters.set(PI::PhantomIndex_LINK_PITCH, 0.5);
        osc.kill_ramps();
    }
    // Block lengths 1 to 128 and a pitch glide across mip levels.
    static long  block_len(long blk) { return 1 + (blk * 53) % 128; }
    static float block_pitch(long blk) { return 45.f + float(blk % 64) * 0.75f; }
    static void  expect_same(const float* a, const float* b, long n, long blk)
    {
        for (long i = 0; i < n; ++i)
        {
            ASSERT_EQ(std::memcmp(&a[i], &b[i], sizeof(float)), 0)
                << "block " << blk << " (" << n << "), sample " << i << ": " << a[i] << " against "
                << b[i];
        }
    }
};

}  // namespace

// The fast loops (the players' block kernels, the compressor's single pass, the position check
// that leaves an unchanged position alone) give the plain loops' samples bit for bit, in every
// way of playing, with blocks of every length from 1 to 128, a moving restart position and a
// pitch glide across mip levels.
TEST_P(OscWrapperMultiFast, FastLoopsMatchThePlainLoops)
{
    CpuOpt::setup();
    const FastWayCase&          c = GetParam();
    TestSample                  spl(2500, 48000.f, sine(41, 12000));
    tvx::test::OscMastersDouble masters[2];
    OscWrapperMulti             osc[2];
    for (int k = 0; k < 2; ++k) { setup_osc(osc[k], masters[k], spl, c.mode, c.style, c.autogain); }
    for (long blk = 0; blk < 256; ++blk)
    {
        const long        n = block_len(blk);
        alignas(16) float out[2][128];
        for (int k = 0; k < 2; ++k)
        {
            FastLoops::Scope scope(k == 1);
            osc[k].set_keyboard_pitch(block_pitch(blk));
            ASSERT_TRUE(osc[k].process_block(out[k], n));
        }
        expect_same(out[0], out[1], n, blk);
        if (HasFatalFailure()) { return; }
    }
}

// A voice's pair with the fast loops gives what each oscillator gives alone with the plain
// loops: the first in the case's way of playing, then in the other mode and back, the second in
// "Normal" (both "Normal", the usual pair, in the first cases), through every block length.
TEST_P(OscWrapperMultiFast, PairMatchesEachOscillatorAlone)
{
    CpuOpt::setup();
    const FastWayCase&          c = GetParam();
    TestSample                  spl(2500, 48000.f, sine(41, 12000));
    tvx::test::OscMastersDouble masters[4];
    OscWrapperMulti             osc[4];  // alone: 0 and 1, paired: 2 and 3
    for (int k = 0; k < 4; ++k)
    {
        const bool first_flag = (k % 2 == 0);
        setup_osc(osc[k], masters[k], spl, first_flag ? c.mode : OscWrapperMulti::PBK_MODE_NORMAL,
                  c.style, c.autogain);
    }
    for (long blk = 0; blk < 256; ++blk)
    {
        const long n = block_len(blk);
        if (blk % 64 == 63)
        {
            const bool other_flag = (blk / 64) % 2 == 0;
            const int  other      = (c.mode == OscWrapperMulti::PBK_MODE_NORMAL)
                                        ? OscWrapperMulti::PBK_MODE_SYNC
                                        : OscWrapperMulti::PBK_MODE_NORMAL;
            for (int k : {0, 2}) { osc[k].set_playback_mode(other_flag ? other : c.mode); }
        }
        for (OscWrapperMulti& o : osc) { o.set_keyboard_pitch(block_pitch(blk)); }
        alignas(16) float out[4][136];
        ASSERT_TRUE(render_alone_and_pair(osc, out, n)) << "block " << blk;
        for (int k = 0; k < 2; ++k)
        {
            expect_same(out[k], out[k + 2], n, blk);
            if (HasFatalFailure()) { return; }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Engine, OscWrapperMultiFast,
    ::testing::Values(
        FastWayCase{"Normal", OscWrapperMulti::PBK_MODE_NORMAL, OscWrapperMulti::SYNC_STYLE_STEP,
                    0.5},
        FastWayCase{"NormalNoAutoGain", OscWrapperMulti::PBK_MODE_NORMAL,
                    OscWrapperMulti::SYNC_STYLE_STEP, 0.0},
        FastWayCase{"Step", OscWrapperMulti::PBK_MODE_SYNC, OscWrapperMulti::SYNC_STYLE_STEP, 0.5},
        FastWayCase{"StepFullAutoGain", OscWrapperMulti::PBK_MODE_SYNC,
                    OscWrapperMulti::SYNC_STYLE_STEP, 1.0},
        FastWayCase{"Fade", OscWrapperMulti::PBK_MODE_SYNC, OscWrapperMulti::SYNC_STYLE_FADE, 0.5},
        FastWayCase{"FadeNoAutoGain", OscWrapperMulti::PBK_MODE_SYNC,
                    OscWrapperMulti::SYNC_STYLE_FADE, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

namespace
{

struct PairWrapCase
{
    const char* name;
    long        len;     // frames of the first sample; the second has 3 len + 5
    double      speed;   // sync speed: the restart position's way through the sample
    double      transp;  // slave coarse of the first of each pair, the second takes its negation
    double      sweep = 0.0;  // half the note's step from block to block, through the mip levels
};

class OscWrapperMultiPairWrap : public ::testing::TestWithParam<PairWrapCase>
{
};

}  // namespace

// The usual pair's quick way (both "Normal", whole groups of eight) gives what each oscillator
// gives alone with the plain loops, and leaves the same read and restart positions: positions
// that leave the sample forwards and backwards, blocks with and without a tail, a new sample of
// another length halfway, the mip level moving with the note.
TEST_P(OscWrapperMultiPairWrap, NormalPairMatchesEachOscillatorAlone)
{
    CpuOpt::setup();
    const PairWrapCase&         c = GetParam();
    TestSample                  spl(c.len, 48000.f, sine(7, 12000));
    TestSample                  other(3 * c.len + 5, 44100.f, sine(13, 9000));
    tvx::test::OscMastersDouble masters[4];
    OscWrapperMulti             osc[4];  // alone: 0 and 1, paired: 2 and 3
    for (int k = 0; k < 4; ++k)
    {
        masters[k].bind(osc[k]);
        osc[k].set_sample_freq(44100.f);
        osc[k].set_sample_data(spl);
        osc[k].set_playback_mode(OscWrapperMulti::PBK_MODE_NORMAL);
        masters[k].set(PI::PhantomIndex_SYNC_SPEED, c.speed);
        masters[k].set(PI::PhantomIndex_SLAVE_COARSE, (k % 2 == 0) ? c.transp : -c.transp);
        osc[k].kill_ramps();
    }
    for (long blk = 0; blk < 200; ++blk)
    {
        const long n = 8 * (1 + blk % 16) + ((blk % 5 == 4) ? 3 : 0);
        if (blk == 100)
        {
            for (OscWrapperMulti& o : osc) { o.set_sample_data(other); }
        }
        if (c.sweep != 0.0)
        {
            // Between two octaves below the other cases' note and two above, a step a block.
            const double d = std::fabs(double(blk % 40 - 20)) * c.sweep;
            for (OscWrapperMulti& o : osc) { o.set_keyboard_pitch(float(36.0 + 2 * d)); }
        }
        alignas(16) float out[4][136];
        ASSERT_TRUE(render_alone_and_pair(osc, out, n)) << "block " << blk;
        for (int k = 0; k < 2; ++k)
        {
            ASSERT_EQ(std::memcmp(out[k], out[k + 2], sizeof(float) * size_t(n)), 0)
                << "block " << blk << " (" << n << "), oscillator " << k;
            ASSERT_EQ(osc[k].get_sync_pos(), osc[k + 2].get_sync_pos()) << "block " << blk;
            ASSERT_EQ(osc[k].use_wrapper_norm().use_osc().get_slave_pos(),
                      osc[k + 2].use_wrapper_norm().use_osc().get_slave_pos())
                << "block " << blk;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engine, OscWrapperMultiPairWrap,
                         ::testing::Values(PairWrapCase{"ShortForward", 40, 3.9, 19.0},
                                           PairWrapCase{"ShortBackward", 40, -3.9, -7.0},
                                           PairWrapCase{"LongSlow", 1000, 0.3, 0.0},
                                           PairWrapCase{"StillRestart", 300, 0.0, 31.0},
                                           PairWrapCase{"AcrossLevels", 40, 2.9, 5.0, 1.2}),
                         [](const auto& info) { return std::string(info.param.name); });
