/*
 * Drives an ADSR modulator registered with a test plugin. Trigger values travel from a modulation
 * source through a channel to the wrapper's destination, where they start or release the envelope;
 * changed parameters are taken over by a later tick, which also moves the envelope forward. The
 * fixture runs at 1000 Hz, so one sample is one millisecond and the expected levels follow from
 * beats and tempo by simple arithmetic. The last tests cover the settings stamp, allocation and
 * writes from a second thread.
 */
#include "mppi/mod/AdsrModWrapper.h"
#include "mppi/mod/ModChannel.h"
#include "mppi/mod/ModSrc.h"

#include "support/AllocGuard.h"
#include "support/PluginInternalDouble.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{

class AdsrOwnerCounter : public mppi::NotifiedInterface
{
public:
    std::atomic<int> _count{0};
    void             notify(mppi::NotifierInterface&) override { ++_count; }
};

TEST(AdsrModWrapper, RegistersSevenConsecutiveParameters)
{
    tvx::test::PluginInternalDouble plugin;
    // An empty parameter takes index 0, so the seven must land on 1 to 7: the wrapper appends to
    // what is already registered.
    plugin.register_param(basic::SharedPtr<mppi::NormalizedParamInterface>());  // main
    mppi::AdsrModWrapper adsr;
    adsr.init("B1 Flt Frq", plugin, 100, true);
    const std::vector<std::string> suffixes = {" ADSR Amt",   " ADSR Atk-T", " ADSR Dcy-T",
                                               " ADSR Sus-T", " ADSR Sus-L", " ADSR Rel-T",
                                               " ADSR Vel"};
    ASSERT_EQ(plugin.get_nbr_param(), 8);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(plugin.name_of(i + 1), "B1 Flt Frq" + suffixes[i]);
        EXPECT_EQ(plugin.get_param_ref(i + 1).get_category(), 100);
        EXPECT_NE(plugin.get_midi_mod_param(i + 1), nullptr);
        EXPECT_EQ(plugin.get_param_ref(i + 1).get_notified(), &adsr);
    }
    EXPECT_EQ(adsr.use_dest(0).get_name(), "B1 Flt Frq ADSR Trig Dest");
    // created at 0 (normalised 0.5); the default state puts it at 1
    EXPECT_EQ(adsr.use_velo()->get_val(), 0.5f);
    EXPECT_EQ(adsr.use_sus_time()->get_val_nat(), 1.0);
}

TEST(AdsrModWrapper, WithoutVelocityParameterSensitivityStaysOne)
{
    tvx::test::PluginInternalDouble plugin;
    mppi::AdsrModWrapper            adsr;
    // The last argument leaves out the velocity parameter. use_velo then gives null, and both
    // set_default_state and tick have to cope with that.
    adsr.init("P", plugin, 0, false);
    EXPECT_EQ(plugin.get_nbr_param(), 6);
    EXPECT_EQ(adsr.use_velo(), nullptr);
    adsr.set_default_state();
    adsr.use_amount()->set_val_nat(1.0);
    adsr.tick(64);
    EXPECT_EQ(adsr.get_velo_sens(), 1.f);
}

class AdsrModWrapperFixture : public ::testing::Test
{
protected:
    // The wrapper is set up with the plugin, and the channel links the source to the wrapper's
    // destination. Declared in this order, the channel is destroyed first and the plugin last.
    tvx::test::PluginInternalDouble _plugin;
    mppi::AdsrModWrapper            _adsr;
    AdsrOwnerCounter                _owner;
    mppi::ModSrc                    _trig_src;
    mppi::ModChannel                _trig_chn;

    void SetUp() override
    {
        // Times now read in beats. At the starting tempo of 120 one beat is 0.5 s, which is 500
        // samples at the rate set below.
        _plugin.get_time_unit().set_unit(mppi::TimeUnit::UnitType_BEATS);
        _adsr.init("P", _plugin, 0, true);
        _adsr.set_notified(&_owner);
        _adsr.use_env().set_sample_freq(1000.f);
        _trig_chn.set_source(&_trig_src);
        _trig_chn.add_dest(&_adsr.use_dest(0));
        _adsr.set_default_state();
    }

    void trigger(float val)
    {
        // The value goes in first, because value_changed passes on what the source holds at that
        // moment.
        _trig_src.set_val(val);
        _trig_chn.value_changed();
    }
};

TEST_F(AdsrModWrapperFixture, SilentWhileAmountIsZero)
{
    // The default state leaves the amount at 0, so even a full-velocity note must neither run the
    // envelope nor activate the destination.
    trigger(1.f);
    _adsr.tick(64);
    EXPECT_EQ(_adsr.get_output(), 0.f);
    EXPECT_EQ(_adsr.get_raw_val(), 0.f);
    EXPECT_FALSE(_adsr.is_running());
    EXPECT_FALSE(_adsr.use_dest(0).is_active());
}

TEST_F(AdsrModWrapperFixture, OutputFollowsEnvelopeTimesAmount)
{
    _adsr.use_amount()->set_val_nat(0.5);
    _adsr.use_attack()->set_val_nat(0.5);  // 0.25 s at 120
    // Takes the new amount over, which gets the envelope running and the destination active before
    // the note arrives.
    _adsr.tick(1);
    EXPECT_TRUE(_adsr.is_running());
    EXPECT_TRUE(_adsr.use_dest(0).is_active());
    trigger(1.f);
    _adsr.tick(125);  // half the attack
    EXPECT_NEAR(_adsr.get_raw_val(), 0.5, 0.01);
    EXPECT_FLOAT_EQ(_adsr.get_output(), _adsr.get_raw_val() * 0.5f);
    EXPECT_EQ(_adsr.get_amount(), 0.5f);
}

TEST_F(AdsrModWrapperFixture, OnlyClearTriggersStartOrRelease)
{
    _adsr.use_amount()->set_val_nat(1.0);
    _adsr.use_sus_time()->set_val_nat(256.0);  // hold
    _adsr.tick(1);
    // Neither 0 nor -0.4 starts a note, and further down -0.4 does not end a sounding one. Only 1
    // starts and only -1 releases here.
    trigger(0.f);
    _adsr.tick(64);
    EXPECT_EQ(_adsr.get_raw_val(), 0.f);
    trigger(-0.4f);
    _adsr.tick(64);
    EXPECT_EQ(_adsr.get_raw_val(), 0.f);

    trigger(1.f);
    _adsr.tick(64);  // attack 0: at the sustain level at once
    EXPECT_NEAR(_adsr.get_raw_val(), 1.f, 1e-6);
    trigger(-0.4f);  // neither start nor release
    _adsr.tick(64);
    EXPECT_NEAR(_adsr.get_raw_val(), 1.f, 1e-6);
    trigger(-1.f);
    _adsr.tick(64);
    EXPECT_EQ(_adsr.get_raw_val(), 0.f);
}

TEST_F(AdsrModWrapperFixture, VelocityScalesOutput)
{
    _adsr.use_amount()->set_val_nat(1.0);
    _adsr.use_sus_time()->set_val_nat(256.0);  // hold
    _adsr.tick(1);
    // The expected values follow 1 + s * (v - 1) for velocity v = 0.5 and sensitivity s: 0.5 for s
    // = 1, 1 for s = 0 and 1.5 for s = -1. The last two come without a new trigger, so sensitivity
    // acts on a note that is already sounding.
    trigger(0.5f);  // velocity 32 of 64
    _adsr.tick(64);
    EXPECT_NEAR(_adsr.get_raw_val(), 0.5f, 1e-6);
    _adsr.use_velo()->set_val_nat(0.0);  // velocity has no effect
    _adsr.tick(64);
    EXPECT_NEAR(_adsr.get_raw_val(), 1.f, 1e-6);
    _adsr.use_velo()->set_val_nat(-1.0);  // louder notes give less
    _adsr.tick(64);
    EXPECT_NEAR(_adsr.get_raw_val(), 1.5f, 1e-6);
}

TEST_F(AdsrModWrapperFixture, LongestSustainTimeHolds)
{
    _adsr.use_amount()->set_val_nat(1.0);
    _adsr.use_sus_lvl()->set_val_nat(0.5);
    _adsr.use_sus_time()->set_val_nat(256.0);
    // At 100 beats per second 256 beats would be over in 2.56 s. The level still stands after 6.4
    // s, so the top value means hold and not a length.
    _plugin.get_time_unit().set_tempo(6000.0);
    _adsr.tick(1);
    trigger(1.f);
    for (int i = 0; i < 100; ++i) { _adsr.tick(64); }  // 6.4 s
    EXPECT_NEAR(_adsr.get_raw_val(), 0.5, 1e-6);

    // 255.9 beats at 6000 BPM is 2.559 s: the sustain has faded out after 3 s.
    _adsr.use_sus_time()->set_val_nat(255.9);
    // The changed sustain time makes this tick work out the times again, at the tempo set above.
    _adsr.tick(1);
    trigger(1.f);
    // 47 ticks of 64 are 3008 samples, just past the end of the sustain.
    for (int i = 0; i < 47; ++i) { _adsr.tick(64); }
    EXPECT_NEAR(_adsr.get_raw_val(), 0.0, 0.02);
}

TEST_F(AdsrModWrapperFixture, TempoChangeKeepsBeats)
{
    _adsr.use_amount()->set_val_nat(1.0);
    _adsr.use_attack()->set_val_nat(1.0);  // 0.5 s at 120
    _adsr.tick(1);
    trigger(1.f);
    _adsr.tick(250);
    EXPECT_NEAR(_adsr.get_raw_val(), 0.5, 0.01);

    _plugin.get_time_unit().set_tempo(60.0);  // 1 s
    // A tempo change touches no parameter, so the wrapper has to be told to work out its times
    // again. The attack stays at 1 beat but now takes 1000 samples, and 500 of them reach half the
    // level.
    _adsr.update_time();
    EXPECT_EQ(_adsr.use_attack()->get_val_nat(), 1.0);
    // The old note is released and given a tick to fall, so that the new attack does not start
    // from its level.
    trigger(-1.f);
    _adsr.tick(64);
    trigger(1.f);
    _adsr.tick(500);
    EXPECT_NEAR(_adsr.get_raw_val(), 0.5, 0.01);
}

TEST_F(AdsrModWrapperFixture, DefaultStateNotificationCounts)
{
    const int before = _owner._count;
    // SetUp has already put the parameters at their defaults, yet setting them to the same values
    // again still notifies for each one.
    _adsr.set_default_state();
    EXPECT_EQ(_owner._count - before, 8);  // seven forwarded, one final
}

// The settings stamp moves with the sub-parameters and the tempo, not with a running envelope's
// blocks nor with notes (which a per-voice copy does not read from here).
TEST_F(AdsrModWrapperFixture, SettingsStampMovesWithSettingsOnly)
{
    _adsr.use_amount()->set_val_nat(0.5);
    // Uses up the pending change, so that the first step below is a plain running tick.
    _adsr.tick(64);
    struct Step
    {
        const char*           name;
        std::function<void()> act;
        bool                  moves;
    };
    // The steps share one wrapper and depend on their order: the note started in the second step
    // is the one the third step ticks and the release mark ends.
    const std::vector<Step> step_arr = {
        {"running tick", [&] { _adsr.tick(64); }, false},
        {"note", [&] { trigger(1.f); }, false},
        {"tick after note", [&] { _adsr.tick(64); }, false},
        {"attack", [&] { _adsr.use_attack()->set_val_nat(1.0); }, true},
        {"sustain level", [&] { _adsr.use_sus_lvl()->set_val_nat(0.5); }, true},
        {"MIDI sensitivity of the velocity amount", [&] { _adsr.use_velo()->set_sensibility(0.5f); }, true},
        {"tempo", [&] { _adsr.update_time(); }, true},
        {"release mark", [&] { trigger(-1.f); }, false},
        {"default state", [&] { _adsr.set_default_state(); }, true},
    };
    for (const Step& st : step_arr)
    {
        const uint32_t before = _adsr.get_settings_stamp();
        st.act();
        EXPECT_EQ(_adsr.get_settings_stamp() != before, st.moves) << st.name;
    }
}

TEST_F(AdsrModWrapperFixture, TickDoesNotAllocate)
{
    _adsr.use_amount()->set_val_nat(1.0);
    // Without a listener the count covers only the wrapper's own work and the trigger path.
    _adsr.set_notified(nullptr);
    tvx::test::AllocGuard guard;
    // The tick that takes over the changed amount is measured too, not just the steady ones.
    _adsr.tick(64);
    trigger(1.f);
    for (int i = 0; i < 100; ++i) { _adsr.tick(64); }
    EXPECT_EQ(guard.get_count(), 0u);
}

// Sub-parameters and triggers written on other threads while the audio thread ticks.
TEST(AdsrModWrapperConcurrency, SettingsWrittenWhileTicking)
{
    tvx::test::PluginInternalDouble plugin;
    mppi::AdsrModWrapper            adsr;
    adsr.init("P", plugin, 0, true);
    adsr.set_default_state();
    std::atomic<bool> stop{false};
    std::thread       gui(
        [&]
        {
            for (int i = 0; !stop.load(); ++i)
            {
                // The amount passes through 0 every ten rounds, so the audio side keeps switching
                // between silent and running.
                adsr.use_amount()->set_val(float(i % 10) * 0.1f);
                adsr.use_attack()->set_val(float(i % 7) * 0.1f);
                // No channel is connected in this test, so the trigger is raised by calling the
                // wrapper directly.
                adsr.mod_value_changed(&adsr.use_dest(0));
            }
        });
    // Nothing is compared here: the run has to finish, and a thread sanitizer can report races in
    // it.
    for (int i = 0; i < 20000; ++i) { adsr.tick(64); }
    // Must come before the join, or the loop never ends. The join in turn must come before the
    // locals that the thread refers to are destroyed.
    stop = true;
    gui.join();
}

}  // namespace
