/*
 * Exercises an LFO modulator from parameter registration to concurrent use. An option mask decides
 * which sub-parameters exist; the fixture builds one wrapper, links a trigger source to its
 * destination and counts the notifications to its owner. Changed settings and phase requests wait
 * until the next tick, so the tests change something, tick once and then look. Since set-up
 * already notifies the owner, the tests compare differences in the count rather than totals.
 */
#include "mppi/mod/LfoModWrapper.h"
#include "mppi/mod/ModChannel.h"
#include "mppi/mod/ModSrc.h"

#include "support/AllocGuard.h"
#include "support/PluginInternalDouble.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace lfo_mod_wrapper_test
{
namespace
{

// The counter is atomic, so it stays well defined if notifications come from different threads.
class CountingListener : public mppi::NotifiedInterface
{
public:
    std::atomic<int> _count{0};
    void             notify(mppi::NotifierInterface&) override { ++_count; }
};

// ---- registration

struct MaskCase
{
    const char*              name;
    // Period, amount and waveform are registered whatever the mask says. Bit 3 adds S&H and bit 6
    // the delay, while bits 0 and 5 between them bring in smoothing and resync.
    int                      mask;
    std::vector<std::string> suffixes;  // in host-index order
};

class LfoModWrapperRegistration : public ::testing::TestWithParam<MaskCase>
{
};

TEST_P(LfoModWrapperRegistration, RegistersConsecutiveNamedParameters)
{
    const auto&                     c = GetParam();
    tvx::test::PluginInternalDouble plugin;
    mppi::LfoModWrapper             lfo;
    lfo.init("B1 Flt Frq", c.mask, plugin, 105);
    // Asserted, not just expected, because the loop indexes the plugin's parameters by the size of
    // the expected list.
    ASSERT_EQ(plugin.get_nbr_param(), int(c.suffixes.size()));
    for (int i = 0; i < int(c.suffixes.size()); ++i)
    {
        EXPECT_EQ(plugin.name_of(i), "B1 Flt Frq" + c.suffixes[i]);
        EXPECT_EQ(plugin.get_param_ref(i).get_category(), 105);
        EXPECT_NE(plugin.get_midi_mod_param(i), nullptr);  // every sub-parameter takes MIDI modulation
        EXPECT_EQ(plugin.get_param_ref(i).get_notified(), &lfo);
    }
    // The index is ignored: 3 leads to the same single destination that other tests reach with 0.
    EXPECT_EQ(lfo.use_dest(3).get_name(), "B1 Flt Frq LFO Trig Dest");
    EXPECT_EQ(lfo.get_nbr_dest(), 1);
}

// 0x48 has bits 3 and 6 set, so S&H and the delay follow the three fixed parameters without a gap.
// 63 has bits 0 to 5 set and thus lacks only the delay.
INSTANTIATE_TEST_SUITE_P(
    Mppi, LfoModWrapperRegistration,
    ::testing::Values(
        MaskCase{"Engine",
                 63,
                 {" LFO Per", " LFO Amt", " LFO WF", " LFO S&H", " LFO Smooth", " LFO Resync"}},
        // bits 1, 2 and 4 are not consulted
        MaskCase{"Minimal", 0, {" LFO Per", " LFO Amt", " LFO WF"}},
        MaskCase{"Full",
                 0x7F,
                 {" LFO Per", " LFO Amt", " LFO WF", " LFO S&H", " LFO Smooth", " LFO Resync",
                  " LFO Delay"}},
        MaskCase{
            "HoldAndFade", 0x48, {" LFO Per", " LFO Amt", " LFO WF", " LFO S&H", " LFO Delay"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- running

class LfoModWrapperFixture : public ::testing::Test
{
protected:
    tvx::test::PluginInternalDouble _plugin;
    mppi::LfoModWrapper             _lfo;
    CountingListener                _owner;
    mppi::ModSrc                    _trig_src;
    mppi::ModChannel                _trig_chn;

    void SetUp() override { build(63); }

    void build(int mask)
    {
        // The unit is chosen before init, so period values in these tests are read as beats.
        _plugin.get_time_unit().set_unit(mppi::TimeUnit::UnitType_BEATS);
        _lfo.init("P", mask, _plugin, 0);
        _lfo.set_notified(&_owner);
        _trig_chn.set_source(&_trig_src);
        _trig_chn.add_dest(&_lfo.use_dest(0));
        // Runs after the owner is attached, so _owner has been notified before a test body starts.
        _lfo.set_default_state();
    }

    void trigger(float velo)
    {
        _trig_src.set_val(velo);
        _trig_chn.value_changed();
    }

    static std::string print(const mppi::NormalizedParamInterface& p)
    {
        char txt_0[128];
        p.print_val(txt_0, sizeof(txt_0));
        return txt_0;
    }
};

TEST_F(LfoModWrapperFixture, DefaultStateOfEngineMask)
{
    EXPECT_EQ(_lfo.use_period()->get_val_nat(), 1.0);
    EXPECT_EQ(_lfo.use_depth()->get_val_nat(), 0.0);
    EXPECT_EQ(_lfo.use_resync()->get_val_nat(), 1.0);
    EXPECT_EQ(_lfo.use_fade_in(), nullptr);
    // The LFO needs a depth above 0 to run, and the default is 0.
    _lfo.use_depth()->set_val(1.f);
    _lfo.tick(64);
    trigger(1.f);
    _lfo.tick(64);
    EXPECT_EQ(_lfo.use_fade().get_val(), 1.0);  // no fade-in parameter: level stays 1
    // The default of 1.0 is in the range that means no resync, so the note above did not switch it
    // on.
    EXPECT_FALSE(_lfo.is_resync_on());
}

TEST_F(LfoModWrapperFixture, OutputIsLfoTimesDepth)
{
    _lfo.use_depth()->set_val(0.5f);
    _lfo.use_wf()->set_val_nat(2.0);  // square: +1 for the first half period
    // The tick is short enough to stay in the first half of a 1-beat period, where the square wave
    // is +1; depth 0.5 then gives an output of 0.5.
    _lfo.tick(16);
    EXPECT_EQ(_lfo.get_raw_val(), 1.f);
    EXPECT_EQ(_lfo.get_amount(), 0.5f);
    EXPECT_EQ(_lfo.get_output(), 0.5f);
}

TEST_F(LfoModWrapperFixture, ZeroDepthResetsPhaseAtEveryRefresh)
{
    _lfo.use_depth()->set_val(0.5f);
    // Moves the phase away from 0 first, otherwise the reset below could not be seen.
    _lfo.tick(5000);
    EXPECT_GT(_lfo.get_cur_phase(), 0.f);
    _lfo.use_depth()->set_val(0.f);
    _lfo.tick(64);
    EXPECT_EQ(_lfo.get_cur_phase(), 0.f);
    EXPECT_FALSE(_lfo.use_dest(0).is_active());
}

TEST_F(LfoModWrapperFixture, TinyDepthFreezesTheLfo)
{
    _lfo.use_depth()->set_val(0.5f);
    _lfo.tick(5000);
    // Above 0 but too small to be heard as modulation. Unlike a depth of exactly 0, it leaves the
    // phase where it is instead of resetting it.
    _lfo.use_depth()->set_val(0.0005f);
    // This tick takes the new depth over and may still move things, so phase and count are read
    // only after it.
    _lfo.tick(64);
    const float phase  = _lfo.get_cur_phase();
    const int   before = _owner._count;
    for (int i = 0; i < 10; ++i) { _lfo.tick(64); }
    EXPECT_EQ(_lfo.get_cur_phase(), phase);
    EXPECT_EQ(_owner._count, before);  // output not recomputed
    EXPECT_FALSE(_lfo.use_dest(0).is_active());
    EXPECT_EQ(_lfo.get_amount(), 0.0005f);

    _lfo.use_wf()->set_val_nat(1.0);  // a setting change recomputes once
    _lfo.tick(64);
    // The parameter change itself accounts for one notification; anything above that comes from
    // the tick recomputing the output, while the phase stays frozen.
    EXPECT_GT(_owner._count, before + 1);
    EXPECT_EQ(_lfo.get_cur_phase(), phase);
}

struct WfCase
{
    const char* name;
    // Natural value of the waveform parameter. It differs from the shape number because a rising
    // and a falling variant can share one shape.
    double      index;
    int         shape;
    // -1 turns the shape upside down: Ramp Up and Ramp Down are both shape 3 and differ only in
    // this sign.
    float       polarity;
    const char* text;
};

class LfoModWrapperWaveform : public LfoModWrapperFixture,
                              public ::testing::WithParamInterface<WfCase>
{
};

TEST_P(LfoModWrapperWaveform, SelectsShapeAndPolarity)
{
    const auto& c = GetParam();
    _lfo.use_depth()->set_val(1.f);
    _lfo.use_wf()->set_val_nat(c.index);
    // The choice reaches the LFO only with a tick, so one sample is run before looking.
    _lfo.tick(1);
    EXPECT_EQ(_lfo.use_lfo().get_type(), c.shape);
    EXPECT_EQ(_lfo.get_polarity(), c.polarity);
    EXPECT_EQ(print(*_lfo.use_wf()), c.text);
}

INSTANTIATE_TEST_SUITE_P(Mppi, LfoModWrapperWaveform,
                         ::testing::Values(WfCase{"Sine", 0, 0, 1.f, "Sine"},
                                           WfCase{"RampUp", 3, 3, 1.f, "Ramp Up"},
                                           WfCase{"RampDown", 5, 3, -1.f, "Ramp Down"},
                                           WfCase{"CosDown", 6, 4, -1.f, "Cos Down"},
                                           WfCase{"Random", 7, 9, 1.f, "Random"},
                                           WfCase{"Brown", 8, 6, 1.f, "Brown Noise"},
                                           WfCase{"Red", 9, 7, 1.f, "Red Noise"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LfoModWrapperFixture, ResyncJumpsToPhaseOnEachNote)
{
    _lfo.use_depth()->set_val(1.f);
    // Resync is off at 0.99 and at the default of 1.0, but on at 0.98, so the limit lies between
    // 0.98 and 0.99. Below it the value is the phase to jump to, printed as a percentage.
    _lfo.use_resync()->set_val_nat(0.99);
    EXPECT_EQ(print(*_lfo.use_resync()), "Off");
    _lfo.tick(64);
    EXPECT_FALSE(_lfo.is_resync_on());

    _lfo.use_resync()->set_val_nat(0.98);
    EXPECT_EQ(print(*_lfo.use_resync()), "98.00");
    _lfo.tick(64);
    EXPECT_TRUE(_lfo.is_resync_on());
    trigger(0.8f);
    // A single sample carries out the jump and moves the phase on by less than the tolerance.
    _lfo.tick(1);
    EXPECT_NEAR(_lfo.get_cur_phase(), 0.98, 1e-3);
}

TEST_F(LfoModWrapperFixture, ReleaseMarksAndResetsChangeNothing)
{
    _lfo.use_depth()->set_val(1.f);
    _lfo.tick(64);
    const int before = _owner._count;
    trigger(-1.f);
    trigger(0.f);
    // resync off and the fade level already at its start level (no fade-in: 1)
    trigger(1.f);
    // Even a real note stays silent towards the owner when it has nothing to alter, so notes do
    // not cause needless recomputing.
    EXPECT_EQ(_owner._count, before);
}

TEST_F(LfoModWrapperFixture, ReleaseMarkDoesNotResync)
{
    _lfo.use_depth()->set_val(1.f);
    _lfo.use_resync()->set_val_nat(0.5);
    _lfo.tick(64);
    ASSERT_TRUE(_lfo.is_resync_on());
    // Lets the phase drift away from the resync point, so that an unwanted jump back to 0.5 would
    // show.
    for (int i = 0; i < 20; ++i) { _lfo.tick(64); }
    const float running = _lfo.get_cur_phase();
    // A precondition of the test: with the phase still close to 0.5 the checks below would prove
    // nothing.
    ASSERT_GT(std::fabs(running - 0.5f), 0.01f);
    const int before = _owner._count;
    trigger(-1.f);  // release mark
    trigger(0.f);   // reset after the sub-block
    EXPECT_EQ(_owner._count, before);
    _lfo.tick(1);
    // The phase has moved by one sample only. The note that follows does jump to 0.5, which shows
    // that resync was armed all along.
    EXPECT_NEAR(_lfo.get_cur_phase(), running, 1e-4);
    trigger(0.8f);
    _lfo.tick(1);
    EXPECT_NEAR(_lfo.get_cur_phase(), 0.5, 1e-3);
}

TEST_F(LfoModWrapperFixture, LastPhaseRequestWins)
{
    _lfo.use_depth()->set_val(1.f);
    _lfo.tick(64);
    _lfo.set_phase(0.25f);
    // Replaces the pending 0.25: requests are not queued, and the next tick carries out just the
    // latest one.
    _lfo.set_phase(0.75f);
    _lfo.tick(1);
    EXPECT_NEAR(_lfo.get_cur_phase(), 0.75, 1e-3);
}

TEST_F(LfoModWrapperFixture, FirstTickAfterChangeNotifiesTwice)
{
    _lfo.use_depth()->set_val(1.f);
    _lfo.tick(64);
    // Notifies right away, so the count is read after it and covers the tick alone.
    _lfo.use_snh()->set_val(0.5f);  // forwarded once
    const int before = _owner._count;
    _lfo.tick(64);
    EXPECT_EQ(_owner._count, before + 2);  // update_time, then the new output
}

TEST_F(LfoModWrapperFixture, PeriodStaysInBeatsAcrossTempoChange)
{
    _lfo.use_depth()->set_val(1.f);
    _lfo.use_lfo().set_sample_freq(1000.f);
    _lfo.tick(1);
    // Starting from 0 keeps the phase from wrapping during the test. It gains 0.2 and then 0.1, so
    // plain differences are enough.
    _lfo.set_phase(0.f);
    _lfo.tick(1);
    const float p0 = _lfo.get_cur_phase();
    _lfo.tick(100);  // 1 beat at 120 = 0.5 s = 500 samples
    EXPECT_NEAR(_lfo.get_cur_phase() - p0, 0.2, 1e-3);

    _plugin.get_time_unit().set_tempo(60.0);
    // The tempo is not a parameter, so the wrapper must be told of the change. The period stays at
    // 1 beat and grows from 500 to 1000 samples, and 100 samples then cover 0.1 of it instead of
    // 0.2.
    _lfo.update_time();
    EXPECT_EQ(_lfo.use_period()->get_val_nat(), 1.0);
    const float p1 = _lfo.get_cur_phase();
    _lfo.tick(100);  // 1 beat at 60 = 1 s
    EXPECT_NEAR(_lfo.get_cur_phase() - p1, 0.1, 1e-3);
}

TEST_F(LfoModWrapperFixture, TickDoesNotAllocate)
{
    _lfo.use_depth()->set_val(1.f);
    _lfo.set_notified(nullptr);
    tvx::test::AllocGuard guard;
    // The first round takes over the changed depth, so that work is measured along with the steady
    // ticks.
    for (int i = 0; i < 100; ++i) { _lfo.tick(64); }
    trigger(1.f);
    _lfo.tick(64);
    EXPECT_EQ(guard.get_count(), 0u);
}

TEST(LfoModWrapperFadeIn, NoteRestartsFadeFromItsStartLevel)
{
    // Builds its own set of objects because the fixture's mask of 63 has no fade-in parameter.
    tvx::test::PluginInternalDouble plugin;
    mppi::LfoModWrapper             lfo;
    mppi::ModSrc                    src;
    mppi::ModChannel                chn;
    CountingListener                owner;
    lfo.init("P", 0x7F, plugin, 0);
    lfo.set_notified(&owner);
    chn.set_source(&src);
    chn.add_dest(&lfo.use_dest(0));
    lfo.set_default_state();
    lfo.use_depth()->set_val(1.f);
    lfo.use_fade_in()->set_val_nat(1.0);  // 0.5 s at 120
    lfo.tick(64);
    src.set_val(1.f);
    chn.value_changed();
    // The level drops to its start value of 0.001 in the trigger call itself, before any tick.
    EXPECT_NEAR(lfo.use_fade().get_val(), 0.001, 1e-9);
    // These are 12800 samples, and 38400 after the next loop. At 44.1 kHz, for example, that is
    // 0.29 s and 0.87 s, on either side of the 0.5 s fade.
    for (int i = 0; i < 200; ++i) { lfo.tick(64); }
    EXPECT_GT(lfo.use_fade().get_val(), 0.001);
    EXPECT_LT(lfo.use_fade().get_val(), 1.0);
    for (int i = 0; i < 400; ++i) { lfo.tick(64); }
    EXPECT_EQ(lfo.use_fade().get_val(), 1.0);
}

// The settings stamp moves with everything a per-voice copy reads, and stays while the LFO only
// runs: a running LFO notifies every block, and the copies skip their reading on an old stamp.
TEST_F(LfoModWrapperFixture, SettingsStampMovesWithSettingsOnly)
{
    mppi::ModSrc     midi_src;
    mppi::ModChannel midi_chn;
    midi_chn.set_source(&midi_src);
    // Connected before the first step, so that a change of the connection is not mistaken for one
    // made by a step.
    midi_chn.add_dest(&_lfo.use_depth()->use_dest(0));
    _lfo.use_depth()->set_val_nat(0.5);
    // Takes the new depth over, so the first step starts with nothing pending.
    _lfo.tick(64);

    struct Step
    {
        const char*           name;
        std::function<void()> act;
        bool                  moves;
    };
    // The order matters: the note moves the stamp only because an earlier step turned resync on
    // and a tick took that over. The two ticks at the end show that carrying out a phase request
    // does not move the stamp again.
    const std::vector<Step> step_arr = {
        {"running tick", [&] { _lfo.tick(64); }, false},
        {"depth", [&] { _lfo.use_depth()->set_val_nat(0.25); }, true},
        {"tick after change", [&] { _lfo.tick(64); }, false},
        {"waveform", [&] { _lfo.use_wf()->set_val(0.5f); }, true},
        {"resync", [&] { _lfo.use_resync()->set_val_nat(0.3); }, true},
        {"tick taking the new settings", [&] { _lfo.tick(64); }, false},
        {"note with resync", [&] { trigger(1.f); }, true},
        {"MIDI modulation of the period",
         [&]
         {
             // Connecting is part of the step, so the stamp may move here already. From now on the
             // source feeds both depth and period.
             midi_chn.add_dest(&_lfo.use_period()->use_dest(0));
             midi_src.set_val(0.5f);
             midi_chn.value_changed();
         },
         true},
        {"sensitivity", [&] { _lfo.use_period()->set_sensibility(0.5f); }, true},
        {"tempo", [&] { _lfo.update_time(); }, true},
        {"phase request", [&] { _lfo.set_phase(0.5f); }, true},
        {"two running ticks",
         [&]
         {
             _lfo.tick(64);
             _lfo.tick(64);
         },
         false},
    };
    for (const Step& st : step_arr)
    {
        const uint32_t before = _lfo.get_settings_stamp();
        st.act();
        // Only a difference is checked, not its size, since one step can move the stamp more than
        // once. The step name tells which round failed.
        EXPECT_EQ(_lfo.get_settings_stamp() != before, st.moves) << st.name;
    }
}

// The editor writes sub-parameters while the audio thread ticks.
TEST(LfoModWrapperConcurrency, SettingsWrittenWhileTicking)
{
    tvx::test::PluginInternalDouble plugin;
    mppi::LfoModWrapper             lfo;
    lfo.init("P", 63, plugin, 0);
    lfo.set_default_state();
    std::atomic<bool> stop{false};
    std::thread       gui(
        [&]
        {
            for (int i = 0; !stop.load(); ++i)
            {
                // Includes 0 every ten rounds, which makes the audio side reset the phase while
                // other settings change.
                lfo.use_depth()->set_val(float(i % 10) * 0.1f);
                // Steps evenly from 0 to 1 in ninths, so the ten waveform positions are visited in
                // turn.
                lfo.use_wf()->set_val(float(i % 10) / 9.f);
            }
        });
    for (int i = 0; i < 20000; ++i) { lfo.tick(64); }
    // The flag must be set before joining, or the writer never leaves its loop, and the join must
    // be done before the wrapper is destroyed.
    stop = true;
    gui.join();
}

}  // namespace
}  // namespace lfo_mod_wrapper_test
