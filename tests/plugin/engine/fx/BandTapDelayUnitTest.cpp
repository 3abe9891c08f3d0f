/*
 * Checks a band's delay line, which records its input and reads it back through moving taps. A
 * delay given in beats becomes samples through tempo and sample rate, and a new delay is reached
 * in a transition of 256 samples. Small moves glide with one tap at a changed speed, while larger
 * ones cross-fade from an old tap to a new one. A change that arrives during a transition waits
 * for its end. The kernel tests call the static read and fade functions on small buffers, without
 * a unit.
 */
#include "engine/fx/BandTapDelayUnit.h"

#include "dsp/filter/Shelf.h"
#include "engine/fx/BandsLinkStage.h"

#include "BandRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace band_tap_delay_unit_test
{
namespace
{

using tvx::test::BandRig;
using tvx::test::make_sine;

constexpr int BLK = 64;
constexpr int IN  = AudioBusIdx_BAND_0;
constexpr int OUT = AudioBusIdx_BAND_WORK_0;

// The reference filter for the unit's output. Tests run the ideal delayed signal through it and
// compare bit for bit, so its settings and the unit's own must stay equal.
dsp::Shelf make_hp()
{
    dsp::Shelf hp;
    hp._level       = 0.f;
    hp._f0          = 5.f;
    hp._sample_freq = BandRig::FS;
    hp.make_low_shelf();
    return hp;
}

// Band 0's unit alone; the link stage is left without links.
class BandTapDelayUnitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(_unit.init(_rig._dsp, _rig._bus, _link, _rig._path, _rig._mod_chn, 0), 0);
        _unit.set_sample_freq(BandRig::FS);
        _unit.set_default_state();
    }
    // At the default 120 BPM a beat is 22050 samples.
    void set_delay_spl(double spl)
    {
        // Turns samples into beats: 1000 samples are 1000 / 44100 * 120 / 60, about 0.0454 beats.
        // The tempo is read at the time of the call, so set it first.
        const double beats = spl / BandRig::FS * _rig._dsp.get_time_unit().get_tempo() / 60;
        _unit.use_delay_param().use_param()->set_val_nat(beats);
    }
    std::vector<float> run(const std::vector<float>& in)
    {
        std::copy(in.begin(), in.end(), _rig.buf(IN));
        // The tick takes parameters and may start a transition before the block is processed with
        // it.
        _unit.tick(long(in.size()));
        _unit.process_block(long(in.size()));
        return std::vector<float>(_rig.buf(OUT), _rig.buf(OUT) + in.size());
    }
    // Used to let transitions run out. Five blocks are 320 samples, more than the 256 needed.
    std::vector<float> run_zeros(int nbr_blocks)
    {
        std::vector<float> out;
        for (int b = 0; b < nbr_blocks; ++b)
        {
            const auto o = run(std::vector<float>(BLK, 0.f));
            out.insert(out.end(), o.begin(), o.end());
        }
        return out;
    }
    // Feeds an impulse, returns the output from that block on.
    std::vector<float> run_impulse(int pos, int nbr_blocks)
    {
        // The impulse sits at index pos of the returned output too, so its echo is due at pos plus
        // the delay.
        std::vector<float> in(BLK, 0.f);
        in[size_t(pos)]         = 1.f;
        std::vector<float> out  = run(in);
        const auto         rest = run_zeros(nbr_blocks - 1);
        out.insert(out.end(), rest.begin(), rest.end());
        return out;
    }

    BandRig          _rig;
    BandsLinkStage   _link{_rig._dsp};
    BandTapDelayUnit _unit;
};

TEST_F(BandTapDelayUnitTest, RegistersTheDelayTimeAndSizesTheMemory)
{
    EXPECT_EQ(_rig._dsp.name_of(3), "B1 Dly");
    // The three routing flags come first, then the delay time with its modulation slots. The link
    // stage adds none here.
    EXPECT_EQ(_rig._dsp.get_nbr_param(), 3 + 14);
    // A power of two, 2^18, which lets positions wrap with a bit mask.
    EXPECT_EQ(_unit.use_mem().get_buf_size(), 262144);
    EXPECT_EQ(_unit.get_time_unit(), &_rig._dsp.get_time_unit());
}

TEST_F(BandTapDelayUnitTest, ImpulseComesOutExactlyTheDelayLater)
{
    set_delay_spl(1000);
    run_zeros(5);  // the move to the new delay
    EXPECT_FALSE(_unit.is_transition_active());
    EXPECT_NEAR(_unit.get_delay(), 1000, 1e-3);

    // Twenty blocks give 1280 samples, enough to hold the echo at index 1010.
    const std::vector<float> out = run_impulse(10, 20);
    std::vector<float>       ref(out.size(), 0.f);
    ref[10 + 1000] = 1.f;
    dsp::Shelf hp  = make_hp();
    hp.process_block(ref.data(), ref.data(), long(ref.size()));
    // Exact equality, although the delay itself is checked to 1e-3 only: a tap at rest has to hit
    // the whole sample. The reference filter starts fresh, which fits a unit that has heard
    // nothing but zeros.
    EXPECT_EQ(out, ref);
}

TEST_F(BandTapDelayUnitTest, DelayZeroReturnsTheSameBlock)
{
    const std::vector<float> x   = make_sine(BLK, 0.5f, 440.f);
    std::vector<float>       ref = x;
    dsp::Shelf               hp  = make_hp();
    hp.process_block(ref.data(), ref.data(), BLK);
    // Passes only if the block is recorded before it is read, since at delay 0 the tap reads the
    // samples that just came in.
    EXPECT_EQ(run(x), ref);
}

TEST_F(BandTapDelayUnitTest, GlideReachesTheNewDelayAfter256Samples)
{
    set_delay_spl(1000);
    run_zeros(5);
    set_delay_spl(1100);
    run_zeros(1);
    EXPECT_TRUE(_unit.is_transition_active());
    // The transition position counts samples, so one block leaves it at 64 and three more bring it
    // to 256.
    EXPECT_EQ(_unit.get_transition_pos(), 64);
    run_zeros(3);
    EXPECT_FALSE(_unit.is_transition_active());
    const std::vector<float> out = run_impulse(0, 20);
    EXPECT_NE(out[1100], 0.f);
    EXPECT_NEAR(out[1100], 1.f, 1e-3f);
    EXPECT_EQ(out[1099], 0.f);
}

TEST_F(BandTapDelayUnitTest, ChangeDuringTransitionWaitsForItsEnd)
{
    set_delay_spl(1000);
    run_zeros(5);
    set_delay_spl(3000);
    run_zeros(1);
    set_delay_spl(500);
    // Now 192 of the 256 samples are done. The target is still 3000 although 500 was written two
    // blocks ago.
    run_zeros(2);
    EXPECT_TRUE(_unit.is_transition_active());
    EXPECT_NEAR(_unit.get_delay(), 3000, 1e-3);
    run_zeros(1);  // the transition's last 64 samples
    EXPECT_FALSE(_unit.is_transition_active());
    EXPECT_NEAR(_unit.get_delay(), 3000, 1e-3);
    run_zeros(1);
    // The waiting value is taken at the first tick after the end, with 3000 as the delay it
    // leaves.
    EXPECT_TRUE(_unit.is_transition_active());
    EXPECT_NEAR(_unit.get_delay(), 500, 1e-3);
    EXPECT_NEAR(_unit.get_old_delay(), 3000, 1e-3);
}

// One move and the tap plan expected at its start.
struct PlanRow
{
    const char* name;
    double      glide_from;  // a glide before, or 0
    double      from;
    double      to;
    bool        xfade;
    // Read speed in samples per output sample. A speed of 1 holds the delay, and the delay changes
    // by 1 - speed per sample.
    double      speed;
    double      dly_at_0;
    // Speed of the fading-out tap, compared only for a cross-fade.
    double      old_speed;
};

class BandTapDelayPlan : public BandTapDelayUnitTest, public ::testing::WithParamInterface<PlanRow>
{
};

TEST_P(BandTapDelayPlan, PicksGlideOrCrossFade)
{
    const PlanRow& r = GetParam();
    // An extra move sets the speed the old tap inherits: going from 400 to 528 samples glides at 1
    // - 128 / 256 = 0.5.
    if (r.glide_from > 0)
    {
        set_delay_spl(r.glide_from);
        run_zeros(5);
    }
    set_delay_spl(r.from);
    run_zeros(5);
    set_delay_spl(r.to);
    run_zeros(1);
    ASSERT_TRUE(_unit.is_transition_active());
    // The plan is computed for the position passed in, so the start can be queried although one
    // block has already run.
    const BandTapDelayUnit::TransPlan p = _unit.plan_transition(0);
    EXPECT_EQ(p._xfade_flag, r.xfade);
    EXPECT_NEAR(p._speed, r.speed, 1e-5);
    EXPECT_NEAR(p._dly, r.dly_at_0, 1e-3);
    if (r.xfade) { EXPECT_NEAR(p._old_speed, r.old_speed, 1e-5); }
    // every tap reaches the new delay at the end
    const BandTapDelayUnit::TransPlan e = _unit.plan_transition(256);
    // Follows from start and speed. UpBy1000 starts at 1488 and gains 2 per sample at speed -1, so
    // 256 samples bring it to 2000.
    EXPECT_NEAR(e._dly, r.to, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, BandTapDelayPlan,
    // The fading-out tap keeps the speed of the move before (limited to 1): here the jump from
    // 0 to 1000 at set-up, which read backwards.
    ::testing::Values(PlanRow{"UpBy100", 0, 1000, 1100, false, 1 - 100.0 / 256, 1000, 0},
                      PlanRow{"UpBy1000", 0, 1000, 2000, true, -1, 2000 - 512, -1},
                      PlanRow{"DownBy300", 0, 1000, 700, true, 1, 700, -1},
                      // the glide before leaves the old tap at speed 0.5
                      PlanRow{"ShortAfterGlide", 400, 528, 100, true, 1 - 100.0 / 256, 0, 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

struct BoundaryRow
{
    const char* name;
    double      to;  // from 1000 samples
    bool        xfade;
};

class BandTapDelayBoundary : public BandTapDelayUnitTest,
                             public ::testing::WithParamInterface<BoundaryRow>
{
};

// A move glides while the tap's speed 1 - change / 256 stays within -2..2, limits included, and
// cross-fades beyond: changes of +768 and -256 samples glide, one sample more does not. At
// 32768 Hz these delays are exact, so the limits themselves are reached.
TEST_P(BandTapDelayBoundary, GlidesUpToSpeedTwoAndCrossFadesBeyond)
{
    const BoundaryRow& r  = GetParam();
    constexpr float    fs = 32768.f;
    // Overrides the rate from SetUp, so the fixture's set_delay_spl, which assumes 44100, would
    // give wrong delays here.
    _unit.set_sample_freq(fs);
    const auto set_spl = [&](double spl)
    {
        const double beats = spl / fs * _rig._dsp.get_time_unit().get_tempo() / 60;
        _unit.use_delay_param().use_param()->set_val_nat(beats);
    };
    set_spl(1000);
    run_zeros(6);
    ASSERT_FALSE(_unit.is_transition_active());
    set_spl(r.to);
    run_zeros(1);
    ASSERT_TRUE(_unit.is_transition_active());
    // Compared exactly, because an error of the smallest fraction would push a limit case to the
    // other side.
    ASSERT_EQ(_unit.get_old_delay(), 1000.0);
    ASSERT_EQ(_unit.get_delay(), r.to);
    // A rise of 768 gives speed 1 - 768 / 256 = -2 and a fall of 256 gives 2, both still glides.
    EXPECT_EQ(_unit.plan_transition(0)._xfade_flag, r.xfade);
    // The choice has to hold halfway too, or the tap would change method inside one transition.
    EXPECT_EQ(_unit.plan_transition(128)._xfade_flag, r.xfade);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, BandTapDelayBoundary,
    ::testing::Values(BoundaryRow{"UpBy767", 1767, false}, BoundaryRow{"UpBy768", 1768, false},
                      BoundaryRow{"UpBy769", 1769, true}, BoundaryRow{"DownBy255", 745, false},
                      BoundaryRow{"DownBy256", 744, false}, BoundaryRow{"DownBy257", 743, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BandTapDelayKernel, ReadsWithInterpolationAtTheTapSpeed)
{
    std::vector<float> buf(64);
    // Each cell holds its own index, so the output is simply the position that was read.
    for (int i = 0; i < 64; ++i) { buf[size_t(i)] = float(i); }
    struct Row
    {
        double             pos;
        double             speed;
        std::vector<float> expect;
    };
    const Row rows[] = {
        {10.25, 0.5, {10.25f, 10.75f, 11.25f, 11.75f}},
        {10.25, -1, {10.25f, 9.25f, 8.25f, 7.25f}},
        {62.5, 1, {62.5f, 31.5f, 0.5f, 1.5f}},  // wraps: 63 then 0 interpolate to 31.5
        {66.0, 1, {2.f, 3.f, 4.f, 5.f}},        // the position is masked too
    };
    for (const Row& r : rows)
    {
        // The mask 63 belongs to a buffer of 64, so position 66 becomes 66 & 63 = 2.
        auto  tap = BandTapDelayUnit::make_tap(r.pos, r.speed, 63);
        float out[4];
        BandTapDelayUnit::subprocess_block_vt_cv(out, buf.data(), 63, 4, tap);
        // Exact comparison works, as halves and quarters have no rounding error in binary.
        EXPECT_EQ(std::vector<float>(out, out + 4), r.expect) << r.pos << " " << r.speed;
    }
}

TEST(BandTapDelayKernel, CrossFadeTableIsSmoothStepBuiltOnce)
{
    BandTapDelayUnit::build_xfade_arr();
    const auto& arr = BandTapDelayUnit::use_xfade_arr();
    EXPECT_EQ(arr[0], 0.f);
    // Dividing by 255 and not 256 makes the last entry exactly 1, so a fade ends complete.
    EXPECT_EQ(arr[255], 1.f);
    for (int i = 0; i < 256; ++i)
    {
        const float t = float(i) / 255.f;
        // Repeats the order of operations behind the table. Another order could round differently
        // and fail the exact match.
        ASSERT_EQ(arr[size_t(i)], (3.f - 2.f * t) * t * t) << i;
        if (i > 0) { ASSERT_GT(arr[size_t(i)], arr[size_t(i - 1)]); }
    }
    // The table is shared by all units, so its address and contents must survive the creation of
    // another one.
    const float*     first = arr.data();
    BandTapDelayUnit other;  // a later unit builds nothing
    EXPECT_EQ(BandTapDelayUnit::use_xfade_arr().data(), first);
    EXPECT_EQ(arr[128], (3.f - 2.f * (128.f / 255.f)) * (128.f / 255.f) * (128.f / 255.f));

    // A source of ones makes the output equal to the fade gain, and the 10 exposes any sample that
    // is added to instead of overwritten.
    std::vector<float> buf(64, 1.f), out(4, 10.f);
    auto               tap = BandTapDelayUnit::make_tap(0, 1, 63);
    BandTapDelayUnit::process_block_vt_xfade(out.data(), buf.data(), 63, 4, tap, 254,
                                             BandTapDelayUnit::FadeType_OUT, false);
    // The fade starts at table position 254, so the second sample uses entry 255 and the old tap
    // is silent there.
    EXPECT_FLOAT_EQ(out[0], 1.f - arr[254]);
    EXPECT_FLOAT_EQ(out[1], 0.f);
    tap = BandTapDelayUnit::make_tap(0, 1, 63);
    BandTapDelayUnit::process_block_vt_xfade(out.data(), buf.data(), 63, 2, tap, 0,
                                             BandTapDelayUnit::FadeType_IN, true);
    // The last argument, true, adds to the output. Entry 0 is 0 and leaves the first sample as it
    // was, and the second one goes from 0 to entry 1.
    EXPECT_FLOAT_EQ(out[0], 1.f - arr[254]);
    EXPECT_FLOAT_EQ(out[1], arr[1]);
}

TEST_F(BandTapDelayUnitTest, SlowTempoHoldsTheLongestDelayInsteadOfWrapping)
{
    _rig._dsp.get_time_unit().set_tempo(30);  // 4 beats last 8 s, more than the memory
    // At 44100 Hz those 8 s are 352800 samples, while the memory holds 262144.
    _unit.use_delay_param().use_param()->set_val_nat(4.0);
    _unit.tick(BLK);
    _unit.update_time();
    const TapDlyMem& mem = _unit.use_mem();
    EXPECT_EQ(_unit.get_delay(), double(mem.get_max_usable_dly()));
    // Leaves room for the block being written, so that the tap does not read cells already
    // overwritten.
    EXPECT_LT(_unit.get_delay(), mem.get_buf_size() - BLK);
    // The time reported stays at the 8 s asked for. Only the delay in samples is limited.
    EXPECT_NEAR(_unit.get_cur_delay_time(), 8.f, 1e-4f);

    // Four blocks finish the transition to the limited delay before the impulse goes in.
    run_zeros(4);
    const int d = mem.get_max_usable_dly();
    // a wrapped delay would bring the impulse back after 8 s mod the memory length
    const std::vector<float> out   = run_impulse(0, d / BLK + 2);
    int                      first = -1;
    for (size_t i = 0; i < out.size() && first < 0; ++i)
    {
        if (out[i] != 0.f) { first = int(i); }
    }
    // A wrapped delay would show up at 352800 - 262144 = 90656 instead.
    EXPECT_EQ(first, d);
}

TEST_F(BandTapDelayUnitTest, TempoChangeMovesTheDelayInSamples)
{
    _unit.use_delay_param().use_param()->set_val_nat(0.5);
    run_zeros(5);
    // Half a beat at 120 BPM is 0.25 s, or 11025 samples. Halving the tempo doubles it to 22050.
    EXPECT_NEAR(_unit.get_delay(), 11025, 1e-2);
    _rig._dsp.get_time_unit().set_tempo(60);
    // The parameter did not change, so update_time is called to work out the samples anew, and the
    // move starts a normal transition.
    _unit.update_time();
    EXPECT_NEAR(_unit.get_delay(), 22050, 1e-2);
    EXPECT_TRUE(_unit.is_transition_active());
}

}  // namespace
}  // namespace band_tap_delay_unit_test
