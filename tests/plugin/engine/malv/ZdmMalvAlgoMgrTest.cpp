/*
 * Checks how the manager switches between seven algorithms, hands settings and links down to them,
 * and claims notes for the active one. Most tests build a manager on the stack and pass it to the
 * fixture's init(), which ties it to the rig's DSP object and to doubles for the LEDs and the
 * morpher. Spy algorithms write their activations to one shared log, so a test can compare the
 * exact order of a switch. The last tests use the manager that the DSP object owns, feed it MIDI
 * through the rig, and read the result from the host's record of parameter writes.
 */
#include "engine/malv/ZdmMalvAlgoMgr.h"

#include "engine/malv/MalvarinLfoMorpher1.h"
#include "engine/malv/MalvarinLfoMorpher2.h"
#include "engine/malv/MalvarinMultiParamCtrl.h"

#include "mppi/core/morph/PMorpherCmdInterface.h"
#include "mppi/malv/MalvLedMgrDspInterface.h"
#include "mppi/malv/algo/MalvAlgoBase.h"
#include "mppi/malv/algo/MalvarinMutate.h"
#include "mppi/malv/algo/MalvarinMutatePart.h"
#include "mppi/param/ParamMutatorDefault.h"

#include "../DspRig.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace zdm_malv_algo_mgr_test
{
namespace
{

using tvx::test::DspRig;
using Mgr = ZdmMalvAlgoMgr;

// Stands in for the LED manager. Asynchronous resets are recorded in call order, so a test can
// check both how many a mode switch sends and with which key; the other commands do nothing.
class LedDouble : public mppi::MalvLedMgrDspInterface
{
public:
    int   get_nbr_key() const override { return 12; }
    float get_key_led_value(int) const override { return 0; }
    void  activate(bool) override {}
    bool  is_active() const override { return true; }
    void  reset_async(int key) override { _reset_arr.push_back(key); }
    int   init() override { return 0; }
    void  restore() override {}
    void  morph_to(int, float) override {}
    void  morph_to(const LedValue[], float, int) override {}
    void  morph_back(float) override {}
    void  stop() override {}
    void  reset(int) override {}
    void  set_sample_freq(float) override {}
    void  tick(int) override {}

    std::vector<int> _reset_arr;
};

class MorphDouble : public mppi::PMorpherCmdInterface
{
public:
    int _nbr_starts = 0;
    int _nbr_stops  = 0;

protected:
    void do_start(const mppi::ProgramSlot&, float) override { ++_nbr_starts; }
    void do_stop() override { ++_nbr_stops; }
    void do_start_back(const mppi::ProgramSlot& prog, float sec, bool) override
    {
        // A morph back goes through do_start(), so _nbr_starts totals both kinds of start.
        do_start(prog, sec);
    }
    bool do_is_morphed() const override { return false; }
};

// Records its activations and settings in a log shared by the spies of one manager.
class SpyAlgo : public mppi::MalvAlgoBase
{
public:
    // The log is held by reference: it must exist before the spy does and stay in place while the
    // spy can still be activated.
    SpyAlgo(int mode, std::vector<std::pair<int, bool>>& log) : _mode(mode), _log(log) {}

    // Starts at 0, a value no test sets, so a spy that the manager skipped fails the comparison
    // with 96000.
    float _sample_freq = 0;

protected:
    void do_set_sample_freq(float sample_freq) override { _sample_freq = sample_freq; }
    void do_tick(long) override {}
    void do_send_key_down(int, float) override {}
    void do_send_key_up(int, float) override {}
    void do_send_modifier(float) override {}
    void do_reset() override {}
    int  do_get_key_range() const override { return 12; }
    // Logs the mode with the flag in one shared sequence, which is what lets a test tell "old off,
    // then new on" from the reverse order.
    void do_activate(bool active_flag) override { _log.emplace_back(_mode, active_flag); }
    void do_init() override {}
    void do_restore() override {}

private:
    int                                _mode;
    std::vector<std::pair<int, bool>>& _log;
};

// The manager with spies in modes 1, 2 and 4.
class SpyMgr : public Mgr
{
public:
    SpyMgr()
    {
        // By the time this body runs, the base manager and _log are both constructed, so the
        // reference given to each spy is valid. Replacing here also puts the spies in place before
        // init(), which must then link and initialise them like the other algorithms. Modes 0, 3,
        // 5 and 6 keep their own algorithms and add nothing to the log.
        for (int m : {1, 2, 4}) { replace_algo(m, new SpyAlgo(m, _log)); }
    }
    std::vector<std::pair<int, bool>> _log;  // (mode, activate flag)
};

class ZdmMalvAlgoMgrFixture : public ::testing::Test
{
protected:
    // The rig reports its set-up result as a value, so a failed rig is caught here and the test
    // body does not run.
    void SetUp() override { ASSERT_EQ(_rig._init_ret, 0); }

    template <typename M> void init(M& mgr)
    {
        // A failed ASSERT returns from this helper, not from the test that called it. The manager
        // keeps links to fixture members; a manager local to a test body is destroyed before they
        // are.
        ASSERT_EQ(mgr.init(_rig.dsp(), _morph, _rig.dsp().use_bank(), _led), 0);
    }

    // Gives each algorithm as the common base type, so one loop can put the same questions to all
    // seven.
    static mppi::MalvAlgoBase& base(const Mgr& mgr, int mode) { return mgr.use_algo(mode); }

    DspRig      _rig;
    LedDouble   _led;
    MorphDouble _morph;
};

// --- Modes ------------------------------------------------------------------------------------

TEST(ZdmMalvAlgoMgr, SevenModesNamedInTheirStoredOrder)
{
    // No init() here: the mode table and the names must be usable on a freshly built manager.
    const Mgr   mgr;
    const char* names[] = {"Morphing",           "Morphing Back&Forth",  "LFO Modifier MW",
                           "LFO Modifier Notes", "Multi-parameter Ctrl", "Mutate",
                           "Part mutation"};
    ASSERT_EQ(mgr.get_nbr_modes(), 7);
    for (int m = 0; m < 7; ++m)
    {
        char txt_0[64];
        EXPECT_EQ(mgr.get_mode_name(m, txt_0, sizeof(txt_0)), 0);
        EXPECT_STREQ(txt_0, names[m]);
    }
    // -1 means that no mode has been chosen yet; reading the names must not change that.
    EXPECT_EQ(mgr.get_mode(), -1);
}

TEST(ZdmMalvAlgoMgr, ModeNameIsCutToTheBuffer)
{
    const Mgr mgr;
    char      txt_0[10];
    std::memset(txt_0, 'x', sizeof(txt_0));
    // A size of 8 leaves room for seven characters and the terminator, so "LFO Modifier MW"
    // becomes "LFO Mod". Index 8 is the first byte past the stated size, and still inside the
    // array, so the fill character there shows that nothing was written beyond the limit.
    EXPECT_EQ(mgr.get_mode_name(2, txt_0, 8), 0);
    EXPECT_STREQ(txt_0, "LFO Mod");
    EXPECT_EQ(txt_0[8], 'x');
    std::memset(txt_0, 'x', sizeof(txt_0));
    // With size 0 there is no room even for a terminator: the call still returns 0 and must leave
    // the first byte alone.
    EXPECT_EQ(mgr.get_mode_name(2, txt_0, 0), 0);
    EXPECT_EQ(txt_0[0], 'x');
}

TEST(ZdmMalvAlgoMgr, EveryAlgorithmIsOfItsModesClass)
{
    const Mgr mgr;
    // The pointer form of dynamic_cast gives null on a wrong class, so a mismatch shows up as a
    // failed expectation rather than an exception.
    EXPECT_NE(dynamic_cast<MalvarinLfoMorpher1*>(&mgr.use_algo(2)), nullptr);
    EXPECT_NE(dynamic_cast<MalvarinLfoMorpher2*>(&mgr.use_algo(3)), nullptr);
    EXPECT_NE(dynamic_cast<MalvarinMultiParamCtrl*>(&mgr.use_algo(4)), nullptr);
    EXPECT_NE(dynamic_cast<mppi::MalvarinMutate*>(&mgr.use_algo(5)), nullptr);
    EXPECT_NE(dynamic_cast<mppi::MalvarinMutatePart*>(&mgr.use_algo(6)), nullptr);
    for (int m = 0; m < 7; ++m) { EXPECT_EQ(mgr.use_algo(m).get_key_range(), 12) << m; }
}

TEST_F(ZdmMalvAlgoMgrFixture, InitActivatesModeOneAndLeavesTheModeUnset)
{
    SpyMgr mgr;
    init(mgr);
    // The mode number and the current algorithm differ on purpose at this point: algorithm 1 is
    // already active while the mode still reads -1. The next test depends on that difference.
    EXPECT_EQ(mgr.get_mode(), -1);
    EXPECT_EQ(mgr.use_cur_algo(), &mgr.use_algo(1));
    EXPECT_EQ(mgr.get_key_range(), 12);
    EXPECT_EQ(mgr._log, (std::vector<std::pair<int, bool>>{{1, true}}));
    EXPECT_TRUE(_led._reset_arr.empty());
    for (int m = 0; m < 7; ++m)
    {
        EXPECT_TRUE(base(mgr, m).is_initialised()) << m;
        EXPECT_EQ(base(mgr, m).use_toolkit().use_dsp(), &_rig.dsp()) << m;
        EXPECT_EQ(base(mgr, m).use_toolkit().use_mutator(), &mgr.use_preset_mutator()) << m;
    }
}

TEST_F(ZdmMalvAlgoMgrFixture, FirstModeOneSwitchesFullyAndTheSecondDoesNothing)
{
    SpyMgr mgr;
    init(mgr);
    mgr._log.clear();
    // The mode goes from -1 to 1, which counts as a change although algorithm 1 is already the
    // current one: it is switched off and on again, with one LED reset. The second call finds 1
    // equal to 1 and must add neither a log entry nor a reset.
    mgr.set_mode(1);
    EXPECT_EQ(mgr._log, (std::vector<std::pair<int, bool>>{{1, false}, {1, true}}));
    EXPECT_EQ(_led._reset_arr, std::vector<int>{-1});
    EXPECT_EQ(mgr.get_mode(), 1);
    mgr.set_mode(1);
    EXPECT_EQ(mgr._log.size(), 2u);
    EXPECT_EQ(_led._reset_arr.size(), 1u);
}

TEST_F(ZdmMalvAlgoMgrFixture, SwitchDeactivatesTheOldAndActivatesTheNew)
{
    SpyMgr mgr;
    init(mgr);
    mgr.set_mode(4);
    // Drops the entries from init() and from entering mode 4, leaving just the switch from 4 to 2.
    // Both ends are spies, so both halves of it appear in the log.
    mgr._log.clear();
    _led._reset_arr.clear();
    mgr.set_mode(2);
    EXPECT_EQ(mgr._log, (std::vector<std::pair<int, bool>>{{4, false}, {2, true}}));
    EXPECT_EQ(mgr.use_cur_algo(), &mgr.use_algo(2));
    EXPECT_EQ(mgr.get_key_range(), 12);
    EXPECT_EQ(_led._reset_arr, std::vector<int>{-1});
    // Outside the table: nothing changes.
    mgr.set_mode(7);
    // 7 is one past the last mode and -1 one below the first. Although -1 is what an unset mode
    // reads as, passing it must not unset the mode.
    mgr.set_mode(-1);
    EXPECT_EQ(mgr.get_mode(), 2);
    EXPECT_EQ(mgr.use_cur_algo(), &mgr.use_algo(2));
}

TEST_F(ZdmMalvAlgoMgrFixture, MutationModesCaptureTheSoundWhenActivated)
{
    Mgr mgr;
    init(mgr);
    // Set before the mode changes, because the capture happens on activation. The captured source
    // is indexed by parameter id, and 0.25 is exact in binary, so plain equality is enough.
    _rig.dsp().get_param_ref(630).set_val(0.25f);
    mgr.set_mode(5);
    auto& mutate = dynamic_cast<mppi::MalvarinMutate&>(mgr.use_algo(5));
    EXPECT_EQ(mutate.use_source()[630], 0.25f);
    mgr.set_mode(6);
    auto& part = dynamic_cast<mppi::MalvarinMutatePart&>(mgr.use_algo(6));
    EXPECT_EQ(part.use_source()[630], 0.25f);
}

// --- Settings ---------------------------------------------------------------------------------

TEST_F(ZdmMalvAlgoMgrFixture, SensitivityReachesModesZeroAndOneOnly)
{
    Mgr mgr;
    init(mgr);
    mgr.set_sensitivity(0.25f);
    EXPECT_EQ(mgr.get_sensitivity(), 0.25f);
    for (int m = 0; m < 7; ++m)
    {
        // Modes 0 and 1 take the new 0.25; modes 2 to 6 must still read 1.0.
        EXPECT_EQ(base(mgr, m).get_sensibility(), (m < 2) ? 0.25f : 1.0f) << m;
    }
}

TEST_F(ZdmMalvAlgoMgrFixture, MorphTimeAndSampleRateReachAllSeven)
{
    SpyMgr mgr;
    init(mgr);
    mgr.set_max_morph_time(3.0f);
    mgr.set_sample_freq(96000);
    EXPECT_EQ(mgr.get_max_morph_time(), 3.0f);
    for (int m = 0; m < 7; ++m) { EXPECT_EQ(base(mgr, m).get_max_morph_time(), 3.0f) << m; }
    for (int m : {1, 2, 4})
    {
        // The rate is checked on the three spies, which store what reaches do_set_sample_freq().
        EXPECT_EQ(dynamic_cast<SpyAlgo&>(mgr.use_algo(m))._sample_freq, 96000.f) << m;
    }
}

TEST_F(ZdmMalvAlgoMgrFixture, RestoreClearsEveryLink)
{
    Mgr mgr;
    init(mgr);
    mgr.set_mode(3);
    mgr.restore();
    EXPECT_EQ(mgr.get_mode(), -1);
    EXPECT_EQ(mgr.use_toolkit().use_dsp(), nullptr);
    EXPECT_EQ(mgr.use_toolkit().use_mutator(), nullptr);
    for (int m = 0; m < 7; ++m)
    {
        const mppi::MalvAlgoBase& algo = base(mgr, m);
        EXPECT_FALSE(algo.is_initialised()) << m;
        EXPECT_EQ(algo.use_toolkit().use_dsp(), nullptr) << m;
        EXPECT_EQ(algo.use_toolkit().use_bank(), nullptr) << m;
        EXPECT_EQ(algo.use_toolkit().use_morph_cmd(), nullptr) << m;
        EXPECT_EQ(algo.use_toolkit().use_mutator(), nullptr) << m;
        EXPECT_EQ(algo.use_toolkit().use_led_mgr(), nullptr) << m;
    }
    // The key maps stay.
    EXPECT_EQ(dynamic_cast<MalvarinLfoMorpher1&>(mgr.use_algo(2)).use_group(5).size(), 9u);
}

TEST_F(ZdmMalvAlgoMgrFixture, SecondInitKeepsTheKeyMapsOfTheFirst)
{
    Mgr mgr;
    init(mgr);
    mgr.restore();
    init(mgr);
    // The groups must have the same sizes as after a single init(). If the second one appended its
    // entries again, these would read 18, 20 and 32 instead of 9, 10 and 16.
    EXPECT_EQ(dynamic_cast<MalvarinLfoMorpher1&>(mgr.use_algo(2)).use_group(5).size(), 9u);
    EXPECT_EQ(dynamic_cast<MalvarinLfoMorpher2&>(mgr.use_algo(3)).use_group(4).size(), 10u);
    EXPECT_EQ(dynamic_cast<MalvarinMultiParamCtrl&>(mgr.use_algo(4)).use_group(8).size(), 16u);
    EXPECT_TRUE(base(mgr, 6).is_initialised());
}

// --- Key maps ---------------------------------------------------------------------------------

std::vector<std::pair<int, int>> pairs_of(const std::vector<MalvarinLfoData>& group)
{
    std::vector<std::pair<int, int>> out;
    // The amplitude id comes first in each pair, so the expected tables below read (depth,
    // period), for example {392, 391}.
    for (const auto& d : group) { out.emplace_back(d._amp_param, d._freq_param); }
    return out;
}

TEST_F(ZdmMalvAlgoMgrFixture, LfoKeyMapsHoldTheirPairs)
{
    Mgr mgr;
    init(mgr);
    const auto& mw    = dynamic_cast<MalvarinLfoMorpher1&>(mgr.use_algo(2));
    const auto& notes = dynamic_cast<MalvarinLfoMorpher2&>(mgr.use_algo(3));
    using P           = std::vector<std::pair<int, int>>;
    const P mw_arr[7] = {{{392, 391}},
                         {{236, 235}},
                         {{669, 668}, {810, 809}, {951, 950}, {1092, 1091}},
                         {{31, 30}, {147, 146}},
                         {{265, 264}},
                         {{364, 363},
                          {520, 519},
                          {534, 533},
                          {548, 547},
                          {562, 561},
                          {576, 575},
                          {590, 589},
                          {604, 603},
                          {618, 617}},
                         {{781, 780}, {922, 921}, {1063, 1062}, {1204, 1203}}};
    for (int g = 0; g < 7; ++g) { EXPECT_EQ(pairs_of(mw.use_group(g)), mw_arr[g]) << g; }
    // Groups 0 to 3 match those of mode 2. Group 4 joins that mode's groups 4 and 5, 1 + 9 = 10
    // pairs, and its group 6 has no counterpart here.
    const P notes_arr[5] = {{{392, 391}},
                            {{236, 235}},
                            {{669, 668}, {810, 809}, {951, 950}, {1092, 1091}},
                            {{31, 30}, {147, 146}},
                            {{265, 264},
                             {364, 363},
                             {520, 519},
                             {534, 533},
                             {548, 547},
                             {562, 561},
                             {576, 575},
                             {590, 589},
                             {604, 603},
                             {618, 617}}};
    for (int g = 0; g < 5; ++g) { EXPECT_EQ(pairs_of(notes.use_group(g)), notes_arr[g]) << g; }

    // Every pair is (LFO depth, LFO period) of one parameter: their registered names say so.
    for (const auto* group_ptr : {&mw.use_group(5), &notes.use_group(4), &mw.use_group(6)})
    {
        for (const MalvarinLfoData& d : *group_ptr)
        {
            // The ids are consecutive: a parameter, then its LFO period, then its LFO depth. For
            // the pair {520, 519} the parameter is 518, and that is the id whose range type is
            // looked up.
            EXPECT_EQ(d._amp_param, d._freq_param + 1);
            EXPECT_EQ(_rig.dsp().get_param_ref(d._freq_param - 1).get_range_type(), 0);
        }
    }
}

TEST_F(ZdmMalvAlgoMgrFixture, MultiParameterGroupsOfModeFour)
{
    Mgr mgr;
    init(mgr);
    const auto& multi = dynamic_cast<MalvarinMultiParamCtrl&>(mgr.use_algo(4));
    EXPECT_EQ(multi.use_group(8).size(), 16u);
    EXPECT_EQ(multi.use_group(10).size(), 16u);
    EXPECT_EQ(multi.use_group(3), (std::vector<int>{241, 270}));
    EXPECT_EQ(multi.use_group(0), (std::vector<int>{234, 667, 808, 949, 1090}));
    EXPECT_EQ(multi.use_group(11), (std::vector<int>{574, 588, 602, 616}));
    size_t nbr = 0;
    for (int k = 0; k < 12; ++k) { nbr += multi.use_group(k).size(); }
    // The five groups checked above hold 16 + 16 + 2 + 5 + 4 = 43 entries, so the other seven must
    // hold 18 together. The total catches an entry lost or added in a group that is not compared
    // by itself.
    EXPECT_EQ(nbr, 61u);
}

// --- MIDI -------------------------------------------------------------------------------------

TEST_F(ZdmMalvAlgoMgrFixture, ZoneNotesAreConsumedAndOthersPass)
{
    Mgr mgr;
    init(mgr);
    mgr.set_mode(0);
    mgr.set_activity(true);
    mgr.set_base_key(36);
    mgr.set_kbd_loop(false);
    // Covers six notes on either side of the zone, which spans the 12 keys from 36 to 47.
    for (int note = 30; note < 54; ++note)
    {
        // 2 means the manager took the note and 0 that it lets it pass. The note-off must give the
        // same answer as its note-on, or the next receiver would see half of a note.
        const int expected = (note >= 36 && note <= 47) ? 2 : 0;
        EXPECT_EQ(mgr.send_midi_note_on(0, note, float(note), 0, 1.f, true), expected) << note;
        EXPECT_EQ(mgr.send_midi_note_off(0, note, 1.f), expected) << note;
    }
}

// --- The DSP object's own manager -------------------------------------------------------------

TEST_F(ZdmMalvAlgoMgrFixture, DspObjectRunsTheManagerWithItsMutationTable)
{
    Mgr* mgr_ptr = _rig.dsp().use_malv_algo_mgr();
    ASSERT_NE(mgr_ptr, nullptr);
    const auto& mut    = mgr_ptr->use_preset_mutator();
    const auto& shared = mgr_ptr->use_shared_mutators();
    for (int j = 0; j < 16; ++j)
    {
        // Sixteen blocks of 14 ids, the last starting at 406 + 14 * 15 = 616. Comparing pointers
        // shows that matching positions share one mutator object: for j = 1, id 420 shares with
        // 406, 421 uses the shared LFO period mutator, and 423 shares with 409.
        const int b = 406 + 14 * j;
        EXPECT_EQ(mut.get_mutator_ptr(b), mut.get_mutator_ptr(406));
        EXPECT_EQ(mut.get_mutator_ptr(b + 1), shared._lfo_per.get()) << b;
        EXPECT_EQ(mut.get_mutator_ptr(b + 3), mut.get_mutator_ptr(409)) << b;
    }
    const auto* master = dynamic_cast<mppi::ParamMutatorDefault*>(mut.get_mutator_ptr(630));
    ASSERT_NE(master, nullptr);
    EXPECT_FLOAT_EQ(master->get_weight(), 3);
    EXPECT_EQ(mgr_ptr->use_toolkit().use_dsp(), &_rig.dsp());
}

// Through the DSP object's MIDI input and blocks, with the manager's zone from note 36.
class ZdmMalvAlgoMgrDsp : public ZdmMalvAlgoMgrFixture
{
protected:
    // Returns the DSP object's own manager, so the fixture's LED and morph doubles play no part in
    // these tests.
    Mgr& mgr() { return *_rig.dsp().use_malv_algo_mgr(); }

    void start_mode(int mode)
    {
        mgr().set_mode(mode);
        mgr().set_activity(true);
        mgr().set_base_key(36);
        mgr().set_max_morph_time(0.5f);
    }

    void wheel(int value)
    {
        // The time stamp is set before the controller is sent, so the event does not carry one
        // left by an earlier event. Controller 1 is the modulation wheel.
        _rig.dsp().set_time_stamp(0);
        _rig.dsp().send_midi_cc(0, 1, value);
    }

    // A reference to the host's live record: writes made after the call show up in it, and a clear
    // empties it for the next check.
    const std::vector<tvx::test::ParamCall>& writes() { return _rig.host()._pi_write_arr; }
};

TEST_F(ZdmMalvAlgoMgrDsp, LfoModeWritesThePeriodsOfHeldGroupsAtMorphPriority)
{
    start_mode(2);
    mppi::NormalizedParamInterface& period = _rig.dsp().get_param_ref(391);  // VCA LFO
    // Read before any key goes down, since the expected period is twice this value.
    const double                    before = period.get_val_nat();
    _rig.host()._pi_write_arr.clear();
    _rig.note_on(0, 36);  // group 0
    // Key 39 - 36 = 3 supplies the factor while key 0 holds the group. Exactly one write is
    // expected for the two keys.
    _rig.note_on(0, 39);  // x2
    _rig.render(64);
    ASSERT_EQ(writes().size(), 1u);
    EXPECT_EQ(writes()[0]._index, 391);
    EXPECT_EQ(writes()[0]._priority, 180);
    EXPECT_NEAR(period.get_val_nat(), 2 * before, 1e-5 * before);
    EXPECT_EQ(_rig.nbr_active_voices(), 0);  // zone notes do not sound

    // The wheel moves the held group's depth and is taken from the synth.
    const float depth = _rig.dsp().get_param_ref(392).get_val();
    // The first wheel value gives the movement a starting point. The step to 32 is then worth 32 /
    // 128 = 0.25 of the normalised range, and the expected depth is capped at 1 in case it started
    // above 0.75.
    wheel(0);
    wheel(32);
    _rig.render(64);
    EXPECT_NEAR(_rig.dsp().get_param_ref(392).get_val(), std::min(1.f, depth + 0.25f), 1e-6);
    EXPECT_EQ(writes().back()._index, 392);
}

TEST_F(ZdmMalvAlgoMgrDsp, EveryModesKeysWheelAndTicksAllocateNothing)
{
    // The host's record grows with each write, so its space is reserved up front; otherwise its
    // own growth would be counted as an allocation of the code under test.
    _rig.host()._pi_write_arr.reserve(1 << 20);
    for (int mode = 0; mode < 7; ++mode)
    {
        start_mode(mode);
        _rig.render(64);
        // Created after the mode has been started and one block rendered, so set-up allocations
        // are not counted. Each pass of the loop gets a new guard.
        tvx::test::AllocGuard guard;
        // Goes to the next mode, or from 6 round to 0, so the target differs from the current mode
        // and both calls are real switches.
        mgr().set_mode(mode == 6 ? 0 : mode + 1);  // a switch on the audio thread
        mgr().set_mode(mode);
        for (int key = 0; key < 12; ++key)
        {
            // The last argument runs from 0.125 to 1.5, so values above 1 are covered as well.
            _rig.note_on(0, 36 + key, 0, float(key + 1) / 8);
            wheel(10 * key);
            _rig.render(64);
        }
        for (int key = 11; key >= 0; --key)
        {
            _rig.note_off(0, 36 + key);
            _rig.render(64);
        }
        mgr().tick(64);
        EXPECT_EQ(guard.get_count(), 0u) << "mode " << mode;
    }
    // Shows that the modes did write parameters, so the zero counts do not come from a run in
    // which nothing happened.
    EXPECT_GT(writes().size(), 0u);
}

}  // namespace
}  // namespace zdm_malv_algo_mgr_test
