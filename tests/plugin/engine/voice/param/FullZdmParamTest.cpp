/*
 * Drives a FullZdmParam, which joins a parameter to its own LFO, envelope and MIDI modulation,
 * through registration, ticking, reset and concurrent writes. The tests follow one path: a
 * parameter is built and initialised, make_full connects it to the fake plugin, the trigger
 * channel and a counting owner, and tick() then takes pending changes and works out the modulated
 * value. Values set on the parameter or its modulators therefore show in get_mod_val() only after
 * a tick. The second fixture adds a MIDI source on its own channel, and the table-driven tests
 * carry state from step to step, so the order of their rows matters.
 */
#include "engine/voice/param/FullZdmParam.h"
#include "engine/FastLoops.h"
#include "engine/fx/ParamBandDryWet.h"
#include "engine/fx/ParamMatrixMixGain.h"
#include "engine/voice/param/ParamFilter.h"
#include "engine/voice/param/ParamOsc.h"
#include "engine/voice/param/ParamVoice.h"
#include "mppi/mod/ModChannel.h"
#include "mppi/mod/ModSrc.h"
#include "mppi/units/FreqUnit.h"

#include "ZdmDspDouble.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

namespace
{

using ParamSptr = basic::SharedPtr<mppi::NormalizedParamInterface>;

// Counts the notices that reach the owner. The count is atomic because a notice is sent on the
// thread that writes the parameter, and one test writes from a second thread while the main one
// ticks.
class CountingListener : public mppi::NotifiedInterface
{
public:
    std::atomic<int> _count{0};
    void             notify(mppi::NotifierInterface&) override { ++_count; }
};

// Keeps the arguments of the last call only, plus a call count, so a test can tell a probe that
// was never called from one that was called with zeros.
class RecordingProbe : public mppi::ModProbeInterface
{
public:
    int   _nbr_calls = 0;
    int   _nbr_spl   = 0;
    float _val       = 0.f;
    float _amount    = 0.f;
    void  tick(int nbr_spl, float val, float amount) override
    {
        ++_nbr_calls;
        _nbr_spl = nbr_spl;
        _val     = val;
        _amount  = amount;
    }
};

template <typename P, typename... Args> ParamSptr make_param(double def, Args&&... args)
{
    // The category 5 given here is what init() of the full parameter adds to its base of 100,
    // hence the 105 expected below. The default is in natural units, and init() must run before
    // the value is read.
    auto* param_ptr = new P(std::forward<Args>(args)...);
    param_ptr->init(def, 5);
    return ParamSptr(param_ptr);
}

// A registry with a few parameters already in it, a note-trigger channel and an owner flag.
class FullZdmParamFixture : public ::testing::Test
{
protected:
    // Not zero, so that the first identifier of a tested parameter is 3 and an index counted from
    // 0 by mistake would be seen.
    static constexpr int NBR_BEFORE = 3;

    // Tests build their full parameters as locals of the test body, so these members, which init()
    // connects them to, outlive them.
    tvx::test::ZdmDspDouble _dsp;
    mppi::ModChannel        _trig_chn;
    mppi::ModSrc            _trig_src;
    mppi::FreqUnit          _freq;
    CountingListener        _owner;

    void SetUp() override
    {
        for (int i = 0; i < NBR_BEFORE; ++i)
        {
            _dsp.register_param(make_param<ParamOscSubBrightness>(0.0));
        }
        // The channel reads its value from this source, so trigger() only has to set the source
        // and announce the change.
        _trig_chn.set_source(&_trig_src);
    }

    // Builds a connected parameter that is ready to tick. At 1000 Hz one sample is one
    // millisecond, so tick(64) stands for 64 ms. The closing default state puts the modulation
    // depths at zero and the glide on the current value, so a test starts without movement.
    template <typename M> std::unique_ptr<FullZdmParam<M>> make_full(ParamSptr param)
    {
        auto full = std::make_unique<FullZdmParam<M>>();
        full->set_notified(&_owner);
        full->init(param, _dsp, 100, _trig_chn);
        full->set_sample_freq(1000.f);
        full->set_default_state(param->get_val_nat());  // as the owner does before processing
        return full;
    }

    void trigger(float val)
    {
        // Setting the source alone tells nobody: value_changed() is what passes the value on to
        // the envelope and the LFO. A negative value serves as the note-off.
        _trig_src.set_val(val);
        _trig_chn.value_changed();
    }
};

TEST_F(FullZdmParamFixture, InitRegistersFourteenConsecutiveParameters)
{
    ParamSptr param = make_param<ParamOscSubBrightness>(0.5);
    auto      full  = make_full<ParModAdditive<1, 1>>(param);

    const int id = NBR_BEFORE;
    // One main parameter, six for the LFO and seven for the envelope make 14, so identifiers 3 to
    // 16 are used and the registry holds 17. An assertion that stops the test is needed, since the
    // loop below indexes up to the last one.
    ASSERT_EQ(_dsp.get_nbr_param(), id + 14);
    const char* const suffix_arr[14] = {"",
                                        " LFO Per",
                                        " LFO Amt",
                                        " LFO WF",
                                        " LFO S&H",
                                        " LFO Smooth",
                                        " LFO Resync",
                                        " ADSR Amt",
                                        " ADSR Atk-T",
                                        " ADSR Dcy-T",
                                        " ADSR Sus-T",
                                        " ADSR Sus-L",
                                        " ADSR Rel-T",
                                        " ADSR Vel"};
    for (int k = 0; k < 14; ++k)
    {
        EXPECT_EQ(_dsp.name_of(id + k), std::string("Osc Sub Brightness Amount") + suffix_arr[k])
            << k;
    }
    EXPECT_EQ(&_dsp.get_param_ref(id), param.get());
    EXPECT_EQ(_dsp.get_param_ref(id + 1).get_category(), 105);  // 100 + the parameter's own
    EXPECT_EQ(_dsp.get_param_ref(id + 13).get_category(), 105);

    // Envelope first, then LFO on the trigger channel.
    ASSERT_EQ(_trig_chn.get_nbr_dest(), 2);
    EXPECT_EQ(_trig_chn.use_dest(0), &full->use_adsr().use_dest(0));
    EXPECT_EQ(_trig_chn.use_dest(1), &full->use_lfo().use_dest(0));

    ASSERT_EQ(_dsp.get_nbr_lfo(), 1);
    // The cast to the base matters: with several bases, the address of a base part can differ from
    // that of the whole object, so both sides are compared as the same base type.
    EXPECT_EQ(&_dsp.use_lfo(0), static_cast<mppi::LfoParamBase*>(full.get()));
    ASSERT_EQ(_dsp.get_nbr_tempo(), 1);
    EXPECT_EQ(&_dsp.use_tempo(0), static_cast<mppi::TempoParamBase*>(full.get()));
    EXPECT_EQ(_dsp.get_zdm_param(param.get()), full.get());
    // This link makes the chain of notices work: the parameter tells the full parameter, which
    // tells its own listener.
    EXPECT_EQ(param->get_notified(), full.get());
}

TEST_F(FullZdmParamFixture, InitSetsMutationRulesOfLfoAndEnvelope)
{
    auto        full   = make_full<ParModAdditive<1, 1>>(make_param<ParamOscSubBrightness>(0.5));
    const auto& list   = _dsp._mut_list;
    const auto& shared = _dsp._shared;
    const int   id     = NBR_BEFORE;
    // Offsets follow the order of registration checked above: 1 is the LFO period, 2 its amount
    // and 7 the envelope amount. Each must hold the shared rule object itself, not an equal copy.
    EXPECT_EQ(list.get_mutator_ptr(id + 1), shared._lfo_per.get());
    EXPECT_EQ(list.get_mutator_ptr(id + 2), shared._lfo_amp.get());
    EXPECT_EQ(list.get_mutator_ptr(id + 7), shared._adsr_amp.get());
    // Offset 11 is left out because it is the sustain level, the one entry among the envelope
    // stages that is not a time.
    for (int k : {8, 9, 10, 12})
    {
        EXPECT_EQ(list.get_mutator_ptr(id + k), shared._adsr_time.get());
    }
    for (int k : {0, 3, 4, 5, 6, 11, 13}) { EXPECT_EQ(list.get_mutator_ptr(id + k), nullptr) << k; }
}

TEST_F(FullZdmParamFixture, OtherPluginClassIsRefused)
{
    tvx::test::PluginInternalDouble    other;
    FullZdmParam<ParModAdditive<1, 1>> full;
    // A failed init() must leave no trace: after the exception neither the registry nor the
    // trigger channel may hold anything of this parameter, as the two checks below confirm.
    EXPECT_THROW(full.init(make_param<ParamOscSubBrightness>(0.5), other, 100, _trig_chn),
                 std::bad_cast);
    EXPECT_EQ(other.get_nbr_param(), 0);
    EXPECT_EQ(_trig_chn.get_nbr_dest(), 0);
}

TEST_F(FullZdmParamFixture, WithoutModulationGivesNaturalValue)
{
    ParamSptr param = make_param<ParamVoiceVol>(2.0);
    auto      full  = make_full<ParModAdditive<1, 1>>(param);
    full->tick(64);
    EXPECT_DOUBLE_EQ(full->get_mod_val(), param->denormalize_val(param->get_val()));
    // The parameter keeps a single-precision normalised value, so 2.0 comes back only closely. The
    // check before it can be strict because it repeats the same conversion.
    EXPECT_NEAR(full->get_mod_val(), 2.0, 1e-6);
    EXPECT_EQ(full->get_mod_val_norm(), param->get_val());
    EXPECT_FALSE(full->is_mod_active());

    // A depth of 0.001 already counts as modulation and 0.0009 does not. The state is worked out
    // by the tick, so each change needs one before it is looked at.
    full->use_lfo().use_depth()->set_val_nat(0.001);
    full->tick(64);
    EXPECT_TRUE(full->is_mod_active());
    full->use_lfo().use_depth()->set_val_nat(0.0009);
    full->tick(64);
    EXPECT_FALSE(full->is_mod_active());
}

// The fast loops skip the tick of a still parameter: no flag raised, no ramp, LFO and envelope
// off, no probe. Through every change below a fast and a plain parameter must give the same
// values, phases, probe calls and notices, tick by tick.
TEST_F(FullZdmParamFixture, StillTickSkippedWithTheSameResults)
{
    // Entry 0 ticks with the fast loops and entry 1 without. Each has its own parameter, listener
    // and probe, but both hang on the same trigger channel.
    std::array<std::unique_ptr<FullZdmParam<ParModAdditive<1, 1>>>, 2> full_arr;
    std::array<CountingListener, 2>                                    lsn_arr;
    std::array<RecordingProbe, 2>                                      probe_arr;
    for (int k = 0; k < 2; ++k)
    {
        full_arr[k] = make_full<ParModAdditive<1, 1>>(make_param<ParamOscSubBrightness>(0.25));
        // At 1000 Hz this is 10 samples, shorter than one tick of 16, so a value change glides
        // inside one tick and the parameter can be still again soon after.
        full_arr[k]->set_inertia_time(0.01f);
        // Separate listeners in place of the common owner, so that the notices of the two can be
        // counted apart.
        full_arr[k]->set_notified(&lsn_arr[k]);
    }
    auto each = [&](auto&& fnc)
    {
        for (int k = 0; k < 2; ++k) { fnc(*full_arr[k], k); }
    };
    // Changes are applied in table order and their effect stays: "LFO off" undoes "LFO depth", and
    // "probes removed" needs "probes" before it.
    struct Step
    {
        const char*           name;
        std::function<void()> change;
    };
    const std::vector<Step> step_arr = {
        {"nothing", [] {}},
        {"value", [&] { each([](FullZdmParamBase& f, int) { f.use_param()->set_val(0.5f); }); }},
        {"LFO depth", [&]
         { each([](FullZdmParamBase& f, int) { f.use_lfo().use_depth()->set_val_nat(0.5); }); }},
        {"phase", [&] { each([](FullZdmParamBase& f, int) { f.set_phase(0.25f); }); }},
        {"LFO off", [&]
         { each([](FullZdmParamBase& f, int) { f.use_lfo().use_depth()->set_val_nat(0.0); }); }},
        {"envelope and a note",
         [&]
         {
             // The amount is raised first, then a single trigger for both: the channel is shared,
             // so a trigger inside each() would start each envelope twice.
             each([](FullZdmParamBase& f, int) { f.use_adsr().use_amount()->set_val_nat(0.5); });
             trigger(0.8f);
         }},
        {"note off", [&] { trigger(-1.f); }},
        {"envelope off", [&]
         { each([](FullZdmParamBase& f, int) { f.use_adsr().use_amount()->set_val_nat(0.0); }); }},
        {"probes",
         [&]
         {
             each(
                 [&](FullZdmParamBase& f, int k)
                 {
                     // The LFO probe and the main probe feed the same recorder, so its call count
                     // is the sum of both. LFO and envelope are off at this step, which leaves the
                     // probes as the only reason to keep ticking.
                     f.use_lfo().set_probe(probe_arr[k]);
                     f.set_main_probe(probe_arr[k]);
                 });
         }},
        {"probes removed",
         [&]
         {
             each(
                 [](FullZdmParamBase& f, int)
                 {
                     f.use_lfo().remove_probe();
                     f.remove_main_probe();
                 });
         }},
        {"cleared", [&] { each([](FullZdmParamBase& f, int) { f.clear_buffers(); }); }},
        {"nothing at the end", [] {}},
    };
    for (const Step& st : step_arr)
    {
        st.change();
        // Thirty ticks cover the one that takes the change and the settled ones after it, where a
        // skip can happen. That makes 480 samples, or 0.48 s, per step.
        for (int n = 0; n < 30; ++n)
        {
            each(
                [](FullZdmParamBase& f, int k)
                {
                    // Made anew for each call, so the setting differs between the two parameters
                    // within the same round.
                    FastLoops::Scope scope(k == 0);
                    f.tick(16);
                });
            const FullZdmParamBase& a = *full_arr[0];
            const FullZdmParamBase& b = *full_arr[1];
            // Strict equality, since skipping a tick must not change even the last bit. The test
            // stops at the first difference, because all later steps build on the same state.
            ASSERT_EQ(a.get_mod_val(), b.get_mod_val()) << st.name << ", tick " << n;
            ASSERT_EQ(a.get_mod_val_norm(), b.get_mod_val_norm()) << st.name;
            ASSERT_EQ(full_arr[0]->use_lfo().get_output(), full_arr[1]->use_lfo().get_output())
                << st.name;
            ASSERT_EQ(full_arr[0]->use_lfo().get_published_phase(),
                      full_arr[1]->use_lfo().get_published_phase())
                << st.name;
            ASSERT_EQ(full_arr[0]->use_adsr().get_output(), full_arr[1]->use_adsr().get_output())
                << st.name;
            ASSERT_EQ(probe_arr[0]._nbr_calls, probe_arr[1]._nbr_calls) << st.name;
            ASSERT_EQ(lsn_arr[0]._count.load(), lsn_arr[1]._count.load()) << st.name;
        }
    }
    // Without these, the equal counts above would also hold if no probe or listener had ever been
    // called.
    EXPECT_GT(probe_arr[0]._nbr_calls, 0);
    EXPECT_GT(lsn_arr[0]._count.load(), 0);
}

// MIDI modulation of exactly m: source at 1 through the straight curve, sensitivity m.
class FullZdmModFixture : public FullZdmParamFixture
{
protected:
    // A channel apart from the trigger channel, so MIDI modulation never starts a note.
    mppi::ModChannel _midi_chn;
    mppi::ModSrc     _midi_src;

    // Gives the parameter a modulation of m, that is 1 times the sensitivity. It can be called
    // again with another m: the new amount replaces the old one and does not add to it.
    void modulate(mppi::NormalizedParamInterface& param, float m)
    {
        // A reference cast throws if the parameter cannot take MIDI modulation, so a wrong test
        // setup ends at once.
        auto& midi = dynamic_cast<mppi::MidiModParam&>(param);
        // Connects on the first call only. The channel therefore serves the first parameter it was
        // given, and a test should pass the same one each time.
        if (_midi_chn.get_nbr_dest() == 0)
        {
            _midi_chn.set_source(&_midi_src);
            _midi_chn.add_dest(&midi.use_dest(0));
        }
        midi.set_sensibility(m);
        _midi_src.set_val(1.f);
        // Announced even when the value is the same as before, which is why the change count moves
        // on a repeated call.
        _midi_chn.value_changed();
    }
};

// The snapshot is what the tick read; the epoch moves once per tick that found the value or
// the MIDI change count moved, once more when the tick ended a sleep, once more when it began
// one, and never else: grouped copies skip their masters while it stays.
TEST_F(FullZdmModFixture, SnapshotEpochMovesWithValueOrCount)
{
    ParamSptr param = make_param<ParamOscSubBrightness>(0.0);
    auto      full  = make_full<ParModAdditive<1, 1>>(param);
    full->set_poly_mode(true);
    uint32_t epoch = 0;
    // The master counts through this pointer into the variable of the test, so differences of that
    // variable give the moves.
    full->set_snap_epoch(&epoch);
    // Takes the first snapshot, so that the table starts from a known value and count.
    full->tick(64);
    auto& midi = dynamic_cast<mppi::MidiModParam&>(*param);
    struct Step
    {
        const char*           name;
        std::function<void()> change;
        uint32_t              moves;  // of the value or the count
        uint32_t              wakes;  // sleeps ended
    };
    // At most one move is expected per row, however many writes came before the tick. From "value"
    // on no wake is expected, because the tick before had a change to take or a running modulator
    // and left the master awake. LFO and envelope rows expect no move: the epoch follows the
    // parameter and its MIDI count, not the modulators.
    const std::vector<Step> step_arr = {
        {"nothing", [] {}, 0, 0},
        {"nothing again", [] {}, 0, 0},
        // The count moves without a notification here: the sleeping master must look again.
        {"poly mode off", [&] { full->set_poly_mode(false); }, 1, 1},
        {"nothing after it", [] {}, 0, 0},
        {"poly mode on", [&] { full->set_poly_mode(true); }, 1, 1},
        {"value", [&] { param->set_val(0.5f); }, 1, 0},
        {"same value again", [&] { param->set_val(0.5f); }, 0, 0},
        {"two values between ticks",
         [&]
         {
             // Only 0.75 is there when the tick reads, and it differs from the snapshot of 0.5, so
             // two writes give one move.
             param->set_val(0.25f);
             param->set_val(0.75f);
         },
         1, 0},
        {"value written and put back",
         [&]
         {
             // The value is back at the 0.75 of the snapshot when the tick reads it, so the write
             // in between goes unseen and the epoch stays.
             param->set_val(0.25f);
             param->set_val(0.75f);
         },
         0, 0},
        {"MIDI", [&] { modulate(*param, 0.5f); }, 1, 0},
        {"MIDI to the same value", [&] { modulate(*param, 0.5f); }, 1, 0},
        {"LFO depth", [&] { full->use_lfo().use_depth()->set_val_nat(0.5); }, 0, 0},
        {"LFO running", [] {}, 0, 0},
        {"envelope amount", [&] { full->use_adsr().use_amount()->set_val_nat(0.5); }, 0, 0},
    };
    uint32_t nbr_sleeps = 0;
    for (const Step& st : step_arr)
    {
        // All three are read before the change, so a count moved by the change itself or by the
        // tick falls into the difference either way.
        const uint32_t before       = epoch;
        const uint32_t wakes_before = full->get_wake_count();
        const bool     asleep_flag  = full->is_asleep();
        st.change();
        full->tick(64);
        // A master woken from a sleep moves the epoch too, and one falling asleep (a tick that
        // neither ran nor woke keeps sleeping).
        const uint32_t wakes  = full->get_wake_count() - wakes_before;
        // Three cases: asleep before and after without a wake is the same sleep and gives 0; awake
        // before and asleep now gives 1; asleep, woken and asleep again within this step also
        // gives 1.
        const uint32_t sleeps = (full->is_asleep() && !(asleep_flag && wakes == 0)) ? 1 : 0;
        nbr_sleeps += sleeps;
        EXPECT_EQ(wakes, st.wakes) << st.name;
        // For "poly mode off" this is 1 for the count and 1 for the wake, so 2, and 3 if the
        // master fell asleep again in the same tick.
        EXPECT_EQ(epoch - before, st.moves + wakes + sleeps) << st.name;
        EXPECT_EQ(full->get_snap_val(), param->get_val()) << st.name;
        EXPECT_EQ(full->get_snap_count(), midi.get_mod_count()) << st.name;
    }
    // Shows that the table does reach the sleeping state more than once, so the sleep term above
    // is really tested.
    EXPECT_GT(nbr_sleeps, 1u);
}

// A NaN value never equals its snapshot: the epoch moves at every tick while it stays, so the
// master must not sleep on it.
TEST_F(FullZdmModFixture, NanValueMovesEpochAtEveryTick)
{
    ParamSptr param = make_param<ParamOscSubBrightness>(0.0);
    auto      full  = make_full<ParModAdditive<1, 1>>(param);
    uint32_t  epoch = 0;
    full->set_snap_epoch(&epoch);
    // Nothing changes during these ticks, which gives the master time to fall asleep before the
    // NaN arrives.
    for (int n = 0; n < 4; ++n) { full->tick(64); }
    ASSERT_TRUE(full->is_asleep());
    uint32_t before = epoch;
    param->set_val(std::nanf(""));
    for (int n = 0; n < 6; ++n) { full->tick(64); }
    EXPECT_EQ(epoch - before, 6u + 1u);  // the wake, then each tick
    EXPECT_FALSE(full->is_asleep());
    // Counting starts again here: replacing the NaN with 0.5 must let the snapshot match, after
    // which the master sleeps and the remaining ticks add nothing.
    before = epoch;
    param->set_val(0.5f);
    for (int n = 0; n < 6; ++n) { full->tick(64); }
    EXPECT_EQ(epoch - before, 1u + 1u);  // the value, then the sleep
    EXPECT_TRUE(full->is_asleep());
    EXPECT_EQ(full->get_snap_val(), 0.5f);
}

// The fast loops read the MIDI modulation again only when its change count moved: after every
// kind of change the value must still be what a reading gives, with a running LFO asking for
// the value at every tick.
TEST_F(FullZdmModFixture, MidiModulationFollowsEveryChange)
{
    ParamSptr param = make_param<ParamOscSubBrightness>(0.25);
    auto      full  = make_full<ParModAdditive<1, 1>>(param);
    auto&     midi  = dynamic_cast<mppi::MidiModParam&>(*param);
    // A running LFO keeps the parameter from being still, so every tick has to ask for the MIDI
    // modulation and a stale copy would show.
    full->use_lfo().use_depth()->set_val_nat(0.25);
    struct Step
    {
        const char*           name;
        std::function<void()> change;
    };
    const std::vector<Step> step_arr = {
        {"nothing", [] {}},
        {"modulation", [&] { modulate(*param, 0.5f); }},
        {"nothing after it", [] {}},
        {"sensitivity", [&] { midi.set_sensibility(0.25f); }},
        {"source",
         [&]
         {
             // With the sensitivity at 0.25 from the row before, a source at 0.5 gives 0.125
             // through the straight curve.
             _midi_src.set_val(0.5f);
             _midi_chn.value_changed();
         }},
        {"poly mode", [&] { full->set_poly_mode(true); }},
        {"source in poly mode",
         [&]
         {
             // The source now speaks for voice 3, while the check below reads the parameter with
             // -1 as the voice.
             _midi_src.set_voice(3);
             _midi_src.set_val(1.f);
             _midi_chn.value_changed();
         }},
        {"source disconnected", [&] { _midi_chn.remove_dest(&midi.use_dest(0)); }},
        {"nothing at the end", [] {}},
    };
    int nbr_modulated = 0;
    for (const Step& st : step_arr)
    {
        st.change();
        FastLoops::Scope scope(true);
        full->tick(64);
        // The right side is a fresh reading of the parameter, so the kept value is compared with
        // the true one and not with a number worked out here.
        EXPECT_EQ(full->get_midi_mod(), param->get_mod(-1)) << st.name;
        nbr_modulated += (full->get_midi_mod() != 0.f) ? 1 : 0;
    }
    // The rows from "modulation" to "source" give 0.5, 0.5, 0.25 and 0.125, so four are not zero.
    // Without this bound a modulation stuck at zero on both sides would pass.
    EXPECT_GE(nbr_modulated, 4);
}

// One row of the table: the modifier and param keys are turned into objects by the two makers of
// the fixture below, m is the MIDI modulation, and val_nat and expected are in natural units.
struct ModCase
{
    const char* name;
    const char* modifier;
    const char* param;
    double      val_nat;
    float       m;
    double      expected;
};

class FullZdmModifier : public FullZdmModFixture, public ::testing::WithParamInterface<ModCase>
{
protected:
    // Picks a parameter whose range suits the case. Any key not listed, such as "bright", gives
    // the brightness parameter with its range of 0 to 1.
    ParamSptr make_named_param(const std::string& key, double val_nat)
    {
        if (key == "cutoff") { return make_param<ParamFilterCutoff>(val_nat, _freq); }
        if (key == "coarse") { return make_param<ParamOscTranspCoarse>(val_nat, 0, "Master"); }
        if (key == "matrix")
        {
            // Built by hand because its init() takes two more arguments than make_param passes;
            // the dry/wet one below takes one more.
            auto* p = new ParamMatrixMixGain;
            p->init(val_nat, 5, 1, 2);
            return ParamSptr(p);
        }
        if (key == "dry_wet")
        {
            auto* p = new ParamBandDryWet;
            p->init(val_nat, 5, 2);
            return ParamSptr(p);
        }
        return make_param<ParamOscSubBrightness>(val_nat);
    }

    // Returns the base type, since each modifier makes a different class. The two template numbers
    // form a ratio that scales m: with <50, 1> an m of 0.5 adds 25, with <1, 2> it adds 0.25, and
    // with <2, 1> an m of 0.25 adds 0.5.
    std::unique_ptr<FullZdmParamBase> make_mod_full(const std::string& kind, ParamSptr param)
    {
        if (kind == "Add1") { return make_full<ParModAdditive<1, 1>>(param); }
        if (kind == "Add50") { return make_full<ParModAdditive<50, 1>>(param); }
        if (kind == "AddHalf") { return make_full<ParModAdditive<1, 2>>(param); }
        if (kind == "Add2") { return make_full<ParModAdditive<2, 1>>(param); }
        if (kind == "NormHalf") { return make_full<ParModAdditiveNorm<1, 2>>(param); }
        if (kind == "Exp2") { return make_full<ParModMulExp<2, 1>>(param); }
        // Stands for "Exp100", and also for any key not matched above, so a misspelt key would be
        // tested with this modifier.
        return make_full<ParModMulExp<100, 12>>(param);
    }
};

TEST_P(FullZdmModifier, CombinesAndStopsAtRangeEnds)
{
    const ModCase& c     = GetParam();
    ParamSptr      param = make_named_param(c.param, c.val_nat);
    auto           full  = make_mod_full(c.modifier, param);
    // Comes after the full parameter is made, so the modulation acts on a parameter already in its
    // default state.
    modulate(*param, c.m);
    full->tick(64);
    EXPECT_EQ(full->get_midi_mod(), c.m);
    // The tolerance grows with the result, about 2e-5 at 20480, and the added 1 keeps it above
    // zero where 0 is expected.
    EXPECT_NEAR(full->get_mod_val(), c.expected, 1e-9 * (1 + std::fabs(c.expected)));
    // The normalised value must belong to the value after the stop at the range end, not to the
    // sum before it.
    EXPECT_EQ(full->get_mod_val_norm(), param->normalize_val(full->get_mod_val()));
    EXPECT_TRUE(full->is_mod_active());
}

// Cutoff runs from 20 to 20480, a factor of 1024 or ten octaves, and 640 is 20 times 32, so its
// normalised value is 0.5. "NormHalf" with m = 0.5 adds 0.25 and gives 20 * 1024^0.75, about 3620.
// The exponential kinds shift by m times the ratio in octaves: "Exp2" with 0.5 is one octave, to
// 1280, and "Exp100" with 0.6 is 0.6 * 100 / 12 = 5 octaves, exactly the top. With m = 1 it would
// be over 8 octaves, so the range end holds it.
INSTANTIATE_TEST_SUITE_P(
    Engine, FullZdmModifier,
    ::testing::Values(ModCase{"AdditiveUnit", "Add1", "bright", 0.5, 0.25f, 0.75},
                      ModCase{"AdditiveUnitStopsAtTop", "Add1", "bright", 0.5, 0.75f, 1.0},
                      ModCase{"AdditiveUnitStopsAtBottom", "Add1", "bright", 0.5, -0.75f, 0.0},
                      ModCase{"AdditiveSemitones", "Add50", "coarse", 0.0, 0.5f, 25.0},
                      ModCase{"AdditiveSemitonesStopAtTop", "Add50", "coarse", 0.0, 1.f, 36.0},
                      ModCase{"AdditiveSemitonesStopAtBottom", "Add50", "coarse", 0.0, -1.f, -36.0},
                      ModCase{"AdditiveHalf", "AddHalf", "matrix", 0.5, 0.5f, 0.75},
                      ModCase{"AdditiveDouble", "Add2", "dry_wet", 0.25, 0.25f, 0.75},
                      ModCase{"NormalisedBeforeCurve", "NormHalf", "cutoff", 640.0, 0.5f,
                              20 * std::pow(1024.0, 0.75)},
                      ModCase{"NormalisedStopsAtOne", "NormHalf", "cutoff", 640.0, 2.f, 20480.0},
                      ModCase{"NormalisedStopsAtZero", "NormHalf", "cutoff", 640.0, -2.f, 20.0},
                      ModCase{"ExpOctaveUp", "Exp2", "cutoff", 640.0, 0.5f, 1280.0},
                      ModCase{"ExpOctaveDown", "Exp2", "cutoff", 640.0, -0.5f, 320.0},
                      ModCase{"ExpHalfOctaveIsTheQuadratic", "Exp2", "cutoff", 640.0, 0.25f,
                              640.0 * double(1.4166667f)},
                      ModCase{"ExpFiveOctavesAtTop", "Exp100", "cutoff", 640.0, 0.6f, 20480.0},
                      ModCase{"ExpStopsAtTop", "Exp100", "cutoff", 640.0, 1.f, 20480.0},
                      ModCase{"ExpStopsAtBottom", "Exp100", "cutoff", 640.0, -1.f, 20.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FullZdmModFixture, BaseRuleAddsInNormalisedUnitsAndClamps)
{
    ParamSptr        param = make_param<ParamFilterCutoff>(640.0, _freq);
    // The base class is used directly, so it is set up by hand in the order that make_full uses;
    // make_full only builds the templated class.
    FullZdmParamBase full;
    full.set_notified(&_owner);
    full.init(param, _dsp, 100, _trig_chn);
    full.set_default_state(640.0);
    // From a normalised 0.5, m is added as it is: 0.25 gives 0.75, 1 gives 1.5 and stops at 1, and
    // -1 gives -0.5 and stops at 0.
    const struct
    {
        float  m;
        double expected;
    } case_arr[] = {{0.25f, 20 * std::pow(1024.0, 0.75)}, {1.f, 20480.0}, {-1.f, 20.0}};
    for (const auto& c : case_arr)
    {
        // Each case replaces the modulation of the one before and the base value stays at 640, so
        // results do not build up.
        modulate(*param, c.m);
        full.tick(64);
        EXPECT_NEAR(full.get_mod_val(), c.expected, 1e-9 * c.expected) << c.m;
    }
}

TEST_F(FullZdmModFixture, QuarterOctaveIsNotTheTrueRoot)
{
    ParamSptr param = make_param<ParamFilterCutoff>(640.0, _freq);
    auto      full  = make_full<ParModMulExp<2, 1>>(param);
    // With the ratio of 2 this is a shift of half an octave, whose true factor would be the square
    // root of 2.
    modulate(*param, 0.25f);
    full->tick(64);
    // The factor has single precision and its product with 640 fits a double without rounding, so
    // dividing gives it back exactly and equality can be asked for.
    EXPECT_EQ(full->get_mod_val() / 640.0, double(1.4166667f));
    // 1.4166667 against 1.4142136 is a gap of about 0.0025. Replacing the approximation with an
    // exact power would change the sound of existing settings and fail here.
    EXPECT_GT(std::fabs(full->get_mod_val() / 640.0 - std::sqrt(2.0)), 1e-3);
}

TEST_F(FullZdmParamFixture, ChangeReachesValueAtNextTickWithoutInertia)
{
    ParamSptr param = make_param<ParamOscSubBrightness>(0.2);
    auto      full  = make_full<ParModAdditive<1, 1>>(param);
    full->tick(64);
    // The setup has already sent notices, so the count starts again just before the write that is
    // being measured.
    _owner._count = 0;
    param->set_val_nat(0.8);
    EXPECT_EQ(_owner._count, 1);                  // told at once, on the writer's thread
    EXPECT_NEAR(full->get_mod_val(), 0.2, 1e-6);  // taken only by the audio thread
    full->tick(64);
    EXPECT_NEAR(full->get_mod_val(), 0.8, 1e-6);
}

TEST_F(FullZdmParamFixture, InertiaMovesLinearlyAndTellsOwnerEachTick)
{
    ParamSptr param = make_param<ParamOscSubBrightness>(0.0);
    auto      full  = make_full<ParModAdditive<1, 1>>(param);
    full->set_sample_freq(1024.f);
    full->set_inertia_time(0.125f);  // 128 samples, steps exact in binary
    // Lets the parameter settle at 0 before the change, so the glide starts from there.
    full->tick(32);
    param->set_val_nat(1.0);
    // Cleared after the write, so the notice of the write itself is left out and only those of the
    // ticks are counted.
    _owner._count                = 0;
    // A tick of 32 samples is a quarter of the 128-sample glide, so the value rises by 0.25 and
    // arrives at the fourth tick. The fifth shows that it stays, and that no notice follows.
    const double expected_arr[5] = {0.25, 0.5, 0.75, 1.0, 1.0};
    for (double expected : expected_arr)
    {
        full->tick(32);
        EXPECT_NEAR(full->get_mod_val(), expected, 1e-6);
    }
    EXPECT_EQ(_owner._count, 4);  // not in the tick after the glide ended
}

TEST_F(FullZdmParamFixture, DefaultStateResetsParameterAndModulators)
{
    ParamSptr param = make_param<ParamOscSubBrightness>(0.2);
    auto      full  = make_full<ParModAdditive<1, 1>>(param);
    // With 100 samples of inertia, a reset that did not move the glide along would leave the value
    // near 0.2 after the one-sample tick below.
    full->set_inertia_time(0.1f);
    full->use_lfo().use_depth()->set_val_nat(0.5);
    full->use_adsr().use_amount()->set_val_nat(-0.5);
    // Lowered first, so that finding them raised afterwards proves that set_default_state() did
    // it.
    full->use_lfo_flag().reset();
    full->use_adsr_flag().reset();
    full->use_midi_flag().reset();

    full->set_default_state(0.6);
    EXPECT_DOUBLE_EQ(param->get_val_nat(), 0.6);
    EXPECT_EQ(full->use_lfo().use_depth()->get_val_nat(), 0.0);
    EXPECT_EQ(full->use_adsr().use_amount()->get_val_nat(), 0.0);
    EXPECT_EQ(full->get_inertia_val(), param->get_val());  // no glide from the old value
    // Reading a flag this way leaves it up: the same flags are found raised again after the tick.
    EXPECT_TRUE(full->use_lfo_flag()());
    EXPECT_TRUE(full->use_adsr_flag()());
    EXPECT_TRUE(full->use_midi_flag()());

    full->tick(1);
    EXPECT_NEAR(full->get_mod_val(), 0.6, 1e-6);
    EXPECT_FALSE(full->is_mod_active());
    // The synth core takes these; the parameter's own tick leaves them raised.
    EXPECT_TRUE(full->use_lfo_flag()());
    EXPECT_TRUE(full->use_adsr_flag()());
}

TEST_F(FullZdmParamFixture, ClearBuffersEndsGlideAndRaisesFlags)
{
    ParamSptr param = make_param<ParamOscSubBrightness>(0.0);
    auto      full  = make_full<ParModAdditive<1, 1>>(param);
    full->set_inertia_time(1.f);
    // The glide lasts 1000 samples, so the 10 samples of the next tick cover about one hundredth
    // of the way and the value is still far from 1.
    param->set_val_nat(1.0);
    full->tick(10);
    ASSERT_LT(full->get_mod_val(), 0.1);
    full->use_midi_flag().reset();
    _owner._count = 0;

    full->clear_buffers();
    // The glide jumps to its target instead of going back to the start, so the next tick already
    // gives the full value.
    EXPECT_EQ(full->get_inertia_val(), 1.0);
    EXPECT_GE(_owner._count, 1);
    EXPECT_TRUE(full->use_lfo_flag()());
    EXPECT_TRUE(full->use_adsr_flag()());
    EXPECT_TRUE(full->use_midi_flag()());
    full->tick(10);
    EXPECT_NEAR(full->get_mod_val(), 1.0, 1e-6);
}

TEST_F(FullZdmParamFixture, PhaseIsPendingUntilLfoTicks)
{
    auto full = make_full<ParModAdditive<1, 1>>(make_param<ParamOscSubBrightness>(0.5));
    full->use_lfo().use_depth()->set_val_nat(1.0);
    full->use_lfo().use_period()->set_val_nat(64.0);  // 32 s at 120 BPM: hardly moves
    full->tick(1);
    const float before = full->get_cur_phase();
    // Only stored for now: the phase read before the next tick must be the old one, because the
    // LFO takes the new phase when it ticks.
    full->set_phase(0.25f);
    EXPECT_EQ(full->get_cur_phase(), before);
    full->tick(1);
    // One sample moves the phase by 1/32000, about 3e-5, which stays within the tolerance.
    EXPECT_NEAR(full->get_cur_phase(), 0.25f, 1e-4);
}

TEST_F(FullZdmParamFixture, TempoChangeKeepsEnvelopeTimesInBeats)
{
    auto  full = make_full<ParModAdditive<1, 1>>(make_param<ParamOscSubBrightness>(0.0));
    auto& adsr = full->use_adsr();
    adsr.use_amount()->set_val_nat(1.0);
    adsr.use_sus_lvl()->set_val_nat(0.5);
    // A sustain time at its maximum does not run out. At the tempo set below, 256 beats would last
    // 2.56 s, yet the level must still be there after 6.4 s.
    adsr.use_sus_time()->set_val_nat(256.0);  // the longest: holds
    full->tick(1);

    // This is 100 beats per second. The new tempo is applied through update_time(), which must
    // raise both flags; they are lowered first to prove it.
    _dsp.get_time_unit().set_tempo(6000.0);
    full->use_lfo_flag().reset();
    full->use_adsr_flag().reset();
    full->update_time();
    EXPECT_TRUE(full->use_lfo_flag()());
    EXPECT_TRUE(full->use_adsr_flag()());
    trigger(1.f);
    for (int i = 0; i < 100; ++i) { full->tick(64); }  // 6.4 s
    EXPECT_NEAR(adsr.get_raw_val(), 0.5, 1e-6);

    // 255.9 beats at 6000 BPM is 2.559 s: faded out after 3 s.
    adsr.use_sus_time()->set_val_nat(255.9);
    // Ticks once so that the envelope takes the shorter sustain before the new note starts.
    full->tick(1);
    trigger(1.f);
    // 47 ticks of 64 samples are 3008 samples, or about 3 s, just past the end of the 2.559 s
    // fade.
    for (int i = 0; i < 47; ++i) { full->tick(64); }
    EXPECT_NEAR(adsr.get_raw_val(), 0.0, 0.02);
}

TEST_F(FullZdmParamFixture, MinMaxIsTheNaturalRange)
{
    auto   full = make_full<ParModAdditive<50, 1>>(make_param<ParamOscTranspCoarse>(0.0, 0, "M"));
    double lo   = 0;
    double hi   = 0;
    // Both ends are returned through the references, which start at 0 so that an untouched one
    // would be noticed.
    full->compute_min_max(lo, hi);
    EXPECT_EQ(lo, -36.0);
    EXPECT_EQ(hi, 36.0);
    EXPECT_EQ(full->get_min_val(), -36.0);
    EXPECT_EQ(full->get_max_val(), 36.0);
}

TEST_F(FullZdmModFixture, ProbesSeeValueAndMidiModulation)
{
    ParamSptr      param = make_param<ParamOscSubBrightness>(0.5);
    auto           full  = make_full<ParModAdditive<1, 1>>(param);
    RecordingProbe main_probe;
    RecordingProbe midi_probe;
    full->set_main_probe(main_probe);
    full->set_midi_probe(midi_probe);
    modulate(*param, 0.25f);
    full->tick(32);
    EXPECT_EQ(main_probe._nbr_spl, 32);
    // The main probe gets the normalised value after modulation, here 0.5 + 0.25, while the MIDI
    // probe gets the modulation alone.
    EXPECT_EQ(main_probe._val, full->get_mod_val_norm());
    EXPECT_EQ(main_probe._amount, 1.f);
    EXPECT_EQ(midi_probe._val, 0.25f);
    EXPECT_EQ(midi_probe._amount, 1.f);

    full->remove_main_probe();
    full->remove_midi_probe();
    full->tick(32);
    // Still the single call from the first tick, so a removed probe is not called by the second.
    EXPECT_EQ(main_probe._nbr_calls, 1);
    EXPECT_EQ(midi_probe._nbr_calls, 1);
}

template <typename F>
concept HasPolyMode = requires(F& f)
{
    f.set_poly_mode(true);
};

static_assert(HasPolyMode<FullZdmParam<ParModAdditive<1, 1>>>);
static_assert(HasPolyMode<FullZdmParam<ParModAdditive<50, 1>>>);
static_assert(HasPolyMode<FullZdmParam<ParModMulExp<2, 1>>>);
static_assert(HasPolyMode<FullZdmParam<ParModMulExp<100, 12>>>);
// For these two modifiers the method must not exist at all, so a call by mistake stops the build
// instead of being ignored at run time.
static_assert(!HasPolyMode<FullZdmParam<ParModAdditive<1, 2>>>);
static_assert(!HasPolyMode<FullZdmParam<ParModAdditiveNorm<1, 2>>>);

TEST_F(FullZdmParamFixture, PolyModeReachesParameterAndModulators)
{
    ParamSptr param = make_param<ParamFilterCutoff>(640.0, _freq);
    auto      full  = make_full<ParModMulExp<100, 12>>(param);
    full->set_poly_mode(true);
    // One parameter of each part is looked at, and the way back uses a different LFO parameter, so
    // the mode has to reach more than the depth.
    EXPECT_TRUE(dynamic_cast<mppi::MidiModParam&>(*param).is_poly_mode());
    EXPECT_TRUE(full->use_lfo().use_depth()->is_poly_mode());
    EXPECT_TRUE(full->use_adsr().use_velo()->is_poly_mode());
    full->set_poly_mode(false);
    EXPECT_FALSE(dynamic_cast<mppi::MidiModParam&>(*param).is_poly_mode());
    EXPECT_FALSE(full->use_lfo().use_period()->is_poly_mode());
}

TEST_F(FullZdmModFixture, TickAndUpdateAllocateNothing)
{
    ParamSptr param = make_param<ParamFilterCutoff>(640.0, _freq);
    auto      full  = make_full<ParModMulExp<100, 12>>(param);
    full->set_inertia_time(0.05f);
    full->use_lfo().use_depth()->set_val_nat(0.5);
    full->use_adsr().use_amount()->set_val_nat(0.5);
    RecordingProbe probe;
    full->set_main_probe(probe);
    // Runs before the guard, so anything done only once at the first tick is not counted. Note,
    // modulation and value change are also prepared outside it.
    full->tick(64);
    trigger(1.f);
    modulate(*param, 0.1f);
    param->set_val_nat(2000.0);

    // Counts allocations from here on. Glide, LFO, envelope, MIDI modulation and probe are all in
    // use during the loop, so their paths are covered together.
    tvx::test::AllocGuard guard;
    for (int i = 0; i < 20; ++i)
    {
        full->tick(64);
        full->update_val();
    }
    EXPECT_EQ(guard.get_count(), 0u);
    // Confirms that the guarded loop ran with modulation and not through a path with nothing to
    // do.
    EXPECT_TRUE(full->is_mod_active());
}

// A writer thread (editor, host chunk) sets the parameter while the audio thread ticks.
class FullZdmParamConcurrency : public FullZdmParamFixture
{
};

TEST_F(FullZdmParamConcurrency, WriterAgainstTicks)
{
    ParamSptr param = make_param<ParamOscSubBrightness>(0.0);
    auto      full  = make_full<ParModAdditive<1, 1>>(param);
    full->set_inertia_time(0.01f);
    full->use_lfo().use_depth()->set_val_nat(0.2);

    constexpr int     nbr_writes = 2000;
    std::atomic<bool> done{false};
    // The lambda uses the locals of the test by reference, so the thread has to be joined before
    // they go out of scope.
    std::thread       writer(
        [&]
        {
            // The bound is included so that the last write is 2000 / 2000, exactly 1, the value
            // expected at the end.
            for (int i = 0; i <= nbr_writes; ++i)
            {
                param->set_val(float(i) / nbr_writes);
                // Runs through 0, 1/7 up to 6/7 again and again, so an LFO setting changes under
                // the ticks as well as the main value.
                full->use_lfo().use_smooth()->set_val(float(i % 7) / 7);
            }
            done.store(true);
        });
    while (!done.load())
    {
        full->tick(16);
        const double v = full->get_mod_val();
        // The LFO swings around a base that moves from 0 to 1, so sums beyond both ends are
        // possible; the stop at the range ends must hold whatever mix of old and new values a tick
        // reads.
        ASSERT_GE(v, 0.0);
        ASSERT_LE(v, 1.0);
    }
    writer.join();

    // The writer has ended, so from here a single thread works and the result is fixed: with the
    // LFO off, 1600 samples are far more than the 10-sample glide needs.
    full->use_lfo().use_depth()->set_val_nat(0.0);
    for (int i = 0; i < 100; ++i) { full->tick(16); }  // the glide and the LFO settle
    EXPECT_NEAR(full->get_mod_val(), 1.0, 1e-6);
}

}  // namespace
