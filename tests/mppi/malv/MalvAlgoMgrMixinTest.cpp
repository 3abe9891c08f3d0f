/*
 * Sends notes, controllers, channel commands and ticks to the algorithm manager and compares its
 * return values with the events that reach the recording algorithm of the current mode. A note is
 * taken, with result 2, when the manager is active, the channel fits and the note falls in the
 * zone that starts at the base key; otherwise the result is 0. Changes of base key, channel, loop,
 * activity or key range raise a flag that take_zone_change reads and clears. The last test covers
 * the algorithm base and the toolkit that links it to the other objects.
 */
#include "mppi/malv/MalvAlgoMgrMixin.h"
#include "mppi/core/prog/BankManager.h"
#include "mppi/core/morph/PMorpher.h"
#include "mppi/malv/MalvLedMgr.h"
#include "mppi/malv/MalvToolkit.h"

#include "mppi/support/MalvAlgoDoubles.h"
#include "mppi/support/MalvRecorders.h"
#include "mppi/support/PluginInternalDouble.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using tvx::test::RecordingAlgo;
using tvx::test::RecordingMalvMgr;
using Event = RecordingAlgo::Event;

// A manager with mode 1 current, a zone from note 36, omni and active.
class MixinFixture : public ::testing::Test
{
protected:
    // The setup calls themselves leave events and a pending zone change. Both are dropped at the
    // end so that a test sees only what it causes.
    void SetUp() override
    {
        _mgr.init();
        _mgr.set_base_key(36);
        _mgr.set_activity(true);
        algo()._event_arr.clear();
        _mgr.take_zone_change();
    }
    // Stays on the algorithm of mode 1 even after a mode switch, which lets a test look at the one
    // that was left.
    RecordingAlgo& algo() { return _mgr.algo(1); }

    RecordingMalvMgr _mgr;
};

struct NoteCase
{
    const char* name;
    bool        loop_flag;
    bool        active_flag;
    // With -1 the manager takes notes from any channel.
    int         mgr_chn;
    // With -1 the event carries no channel, and a manager set to one channel still takes it.
    int         chn;
    int         note;
    int         result;  // of the note-on and of the note-off
    int         key;     // key index the algorithm gets, when taken
};

class MalvMixinNote : public MixinFixture, public ::testing::WithParamInterface<NoteCase>
{
};

TEST_P(MalvMixinNote, TakesTheZoneAndPassesTheRest)
{
    const NoteCase& c = GetParam();
    _mgr.set_kbd_loop(c.loop_flag);
    _mgr.set_channel(c.mgr_chn);
    _mgr.set_activity(c.active_flag);
    // Cleared only after the settings, because switching activity off sends a reset to the
    // algorithm.
    algo()._event_arr.clear();

    EXPECT_EQ(_mgr.send_midi_note_on(c.chn, c.note, float(c.note), 0.f, 1.5f, true), c.result);
    // The note-off must be judged like its note-on. If it were passed on after a taken note-on,
    // the algorithm would keep a key down with no release.
    EXPECT_EQ(_mgr.send_midi_note_off(c.chn, c.note, 0.25f), c.result);
    if (c.result == 2)
    {
        // The algorithm gets the index within the zone, not the MIDI note: with base key 36, note
        // 40 arrives as 4. The note-on's fifth argument and the note-off's last one are handed
        // over unchanged.
        const std::vector<Event> expected = {{RecordingAlgo::KEY_DOWN, c.key, 1.5f},
                                             {RecordingAlgo::KEY_UP, c.key, 0.25f}};
        EXPECT_EQ(algo()._event_arr, expected);
    }
    else { EXPECT_TRUE(algo()._event_arr.empty()); }
}

// The zone covers twelve keys, so notes 36 to 47 give indices 0 to 11. With the loop on, the
// distance to the base key is wrapped into that range: 35 gives -1 and so 11, 60 gives 24 and so
// 0, and 0 gives -36 and so 0. The wrap must handle negative distances, since the C++ remainder
// alone would leave -1 for note 35. The loop widens the notes accepted but does not override
// inactivity.
INSTANTIATE_TEST_SUITE_P(
    Malv, MalvMixinNote,
    ::testing::Values(NoteCase{"FirstKey", false, true, -1, 0, 36, 2, 0},
                      NoteCase{"LastKey", false, true, -1, 0, 47, 2, 11},
                      NoteCase{"BelowZone", false, true, -1, 0, 35, 0, -1},
                      NoteCase{"AboveZone", false, true, -1, 0, 48, 0, -1},
                      NoteCase{"LoopBelow", true, true, -1, 0, 35, 2, 11},
                      NoteCase{"LoopTwoOctavesUp", true, true, -1, 0, 60, 2, 0},
                      NoteCase{"LoopNoteZero", true, true, -1, 0, 0, 2, 0},
                      NoteCase{"OtherChannel", false, true, 3, 4, 36, 0, -1},
                      NoteCase{"SameChannel", false, true, 3, 3, 40, 2, 4},
                      NoteCase{"EventWithoutChannel", false, true, 3, -1, 40, 2, 4},
                      NoteCase{"OmniTakesAll", false, true, -1, 9, 40, 2, 4},
                      NoteCase{"Inactive", false, false, -1, 0, 36, 0, -1},
                      NoteCase{"InactiveLoop", true, false, -1, 0, 36, 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MixinFixture, NoteOnWithoutItsFlagIsPassedOn)
{
    // Note 36 would be taken as the first key; only the last argument differs, and it alone is
    // enough to refuse the note.
    EXPECT_EQ(_mgr.send_midi_note_on(0, 36, 36.f, 0.f, 1.f, false), 0);
    EXPECT_TRUE(algo()._event_arr.empty());
}

struct CcCase
{
    const char* name;
    int         mgr_chn;
    int         chn;
    int         number;
    bool        capture_flag;
    // 0 when the algorithm is not told, 1 when it is told, 2 when it is told and is also
    // capturing.
    int         result;
};

class MalvMixinCc : public MixinFixture, public ::testing::WithParamInterface<CcCase>
{
};

TEST_P(MalvMixinCc, WheelReachesTheAlgorithmWhateverTheZone)
{
    const CcCase& c = GetParam();
    _mgr.set_channel(c.mgr_chn);
    _mgr.set_activity(false);  // not consulted
    algo()._event_arr.clear();
    algo()._capture_flag = c.capture_flag;

    EXPECT_EQ(_mgr.send_midi_cc(c.chn, c.number, 64), c.result);
    if (c.result != 0)
    {
        // The controller value is divided by 128, so 64 gives exactly 0.5. The key is -1 because a
        // wheel move belongs to no key.
        EXPECT_EQ(algo()._event_arr, (std::vector<Event>{{RecordingAlgo::MODIFIER, -1, 0.5f}}));
    }
    else { EXPECT_TRUE(algo()._event_arr.empty()); }
}

// Only controller 1 gets through: number 7 gives 0 even while the algorithm is capturing. The
// channel rule is the same as for notes.
INSTANTIATE_TEST_SUITE_P(Malv, MalvMixinCc,
                         ::testing::Values(CcCase{"Seen", -1, 0, 1, false, 1},
                                           CcCase{"Captured", -1, 0, 1, true, 2},
                                           CcCase{"OtherController", -1, 0, 7, true, 0},
                                           CcCase{"OtherChannel", 3, 4, 1, false, 0},
                                           CcCase{"SameChannel", 3, 3, 1, true, 2},
                                           CcCase{"EventWithoutChannel", 3, -1, 1, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MixinFixture, CaptureIsAskedBeforeTheWheelMoves)
{
    // With this flag the algorithm starts capturing while it handles a move. The first result is
    // still 1 because the state was read beforehand; the second move finds it capturing and gives
    // 2.
    algo()._capture_on_move_flag = true;
    EXPECT_EQ(_mgr.send_midi_cc(0, 1, 127), 1);  // not capturing yet when asked
    EXPECT_EQ(_mgr.send_midi_cc(0, 1, 0), 2);
    // The top value 127 gives 0.9921875, so the modifier does not reach 1.
    EXPECT_EQ(algo()._event_arr[0]._val, 127.f / 128.f);
}

struct CmdCase
{
    const char* name;
    int         chn;
    int         cmd;
    int         number;
    int         nbr_reset;
};

class MalvMixinCmd : public MixinFixture, public ::testing::WithParamInterface<CmdCase>
{
};

TEST_P(MalvMixinCmd, AllNotesAndSoundOffResetWhateverTheChannel)
{
    const CmdCase& c = GetParam();
    _mgr.set_channel(3);
    // The result is 1 in each row, reset or not, so it does not tell the caller whether the
    // algorithm was reset.
    EXPECT_EQ(_mgr.send_midi_chn_cmd(c.chn, c.cmd, c.number, 0), 1);
    EXPECT_EQ(algo().count(RecordingAlgo::RESET), c.nbr_reset);
}

// A reset needs both command 11 and number 120 or 123. Changing either one, as in the last two
// rows, leaves the algorithm alone, while a foreign channel makes no difference.
INSTANTIATE_TEST_SUITE_P(Malv, MalvMixinCmd,
                         ::testing::Values(CmdCase{"AllNotesOff", 3, 11, 123, 1},
                                           CmdCase{"AllSoundOff", 3, 11, 120, 1},
                                           CmdCase{"OtherChannel", 9, 11, 123, 1},
                                           CmdCase{"ResetControllers", 3, 11, 121, 0},
                                           CmdCase{"OtherCommand", 3, 12, 123, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MixinFixture, MidiResetResetsTheAlgorithm)
{
    EXPECT_EQ(_mgr.send_midi_reset(), 1);
    EXPECT_EQ(algo().count(RecordingAlgo::RESET), 1);
    EXPECT_EQ(_mgr.send_midi_program_change(0, 3), 0);  // receiver default
}

TEST_F(MixinFixture, SwitchingActivityOffResetsOnce)
{
    // Only the change from on to off resets. The repeated call finds nothing to change, and
    // switching back on sends no reset.
    _mgr.set_activity(false);
    _mgr.set_activity(false);
    EXPECT_EQ(algo().count(RecordingAlgo::RESET), 1);
    _mgr.set_activity(true);
    _mgr.set_activity(true);
    EXPECT_EQ(algo().count(RecordingAlgo::RESET), 1);
    EXPECT_TRUE(_mgr.get_activity());
}

TEST_F(MixinFixture, TicksTheCurrentAlgorithm)
{
    _mgr.tick(64);
    EXPECT_EQ(algo()._event_arr, (std::vector<Event>{{RecordingAlgo::TICK, 64, 0}}));
    EXPECT_TRUE(_mgr.algo(0)._event_arr.empty());
}

TEST_F(MixinFixture, ModeSwitchDeactivatesActivatesAndDarkensTheLeds)
{
    mppi::MalvLedMgr<12> led;
    led.init();
    led.set_sample_freq(44100.f);
    led.activate(true);
    led.morph_to(5, 0.f);
    led.tick(1);
    _mgr._led_ptr           = &led;
    // Set before the switch so that the new mode's zone is narrower than twelve keys: with base
    // key 36 it covers notes 36 to 43.
    _mgr.algo(2)._key_range = 8;

    // The LED tick that follows would show a darkening requested by mistake, since such a request
    // takes effect only on a tick.
    _mgr.set_mode(1);  // the current mode: nothing at all
    led.tick(1);
    EXPECT_TRUE(algo()._event_arr.empty());
    EXPECT_EQ(led.get_key_led_value(5), 1.f);

    _mgr.set_mode(2);
    EXPECT_EQ(algo()._event_arr, (std::vector<Event>{{RecordingAlgo::DEACTIVATE, -1, 0}}));
    EXPECT_EQ(_mgr.algo(2)._event_arr, (std::vector<Event>{{RecordingAlgo::ACTIVATE, -1, 0}}));
    EXPECT_EQ(_mgr.use_cur_algo(), &_mgr.algo(2));
    EXPECT_EQ(_mgr.get_key_range(), 8);
    EXPECT_EQ(led.get_key_led_value(5), 1.f);  // dark only at the next LED tick
    led.tick(1);
    EXPECT_EQ(led.get_key_led_value(5), 0.f);

    // Notes now go to the new algorithm, within its own range.
    EXPECT_EQ(_mgr.send_midi_note_on(0, 43, 43.f, 0.f, 1.f, true), 2);
    // Note 43 has index 7, the last of eight; 44 would be 8 and is refused, although the old
    // twelve-key range would have taken it. The last event checked below is therefore still that
    // of 43.
    EXPECT_EQ(_mgr.send_midi_note_on(0, 44, 44.f, 0.f, 1.f, true), 0);
    EXPECT_EQ(_mgr.algo(2)._event_arr.back(), (Event{RecordingAlgo::KEY_DOWN, 7, 1.f}));
}

// Without init there is no current algorithm, so notes and the wheel are refused even with
// activity and loop on. The reset command still returns 1, and both it and the tick have to cope
// with the null pointer.
TEST(MalvMixin, NothingIsTakenWithoutAnAlgorithm)
{
    RecordingMalvMgr mgr;
    mgr.set_activity(true);
    mgr.set_kbd_loop(true);
    EXPECT_EQ(mgr.send_midi_note_on(0, 36, 36.f, 0.f, 1.f, true), 0);
    EXPECT_EQ(mgr.send_midi_cc(0, 1, 64), 0);
    EXPECT_EQ(mgr.send_midi_chn_cmd(0, 11, 123, 0), 1);
    mgr.tick(64);
}

TEST(MalvMixin, ConstructionValues)
{
    RecordingMalvMgr mgr;
    EXPECT_FALSE(mgr.get_activity());
    EXPECT_EQ(mgr.get_base_key(), 0);
    EXPECT_EQ(mgr.get_channel(), -1);
    EXPECT_EQ(mgr.get_sensitivity(), 0.f);
    EXPECT_EQ(mgr.get_max_morph_time(), 0.f);
    EXPECT_FALSE(mgr.get_kbd_loop());
    // A range of -1 goes with the null algorithm checked next; a real range is there only once a
    // mode has been set.
    EXPECT_EQ(mgr.get_key_range(), -1);
    EXPECT_EQ(mgr.use_cur_algo(), nullptr);
}

TEST_F(MixinFixture, ZoneChangesAreReportedOncePerChange)
{
    struct Step
    {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*apply)(RecordingMalvMgr&);
        bool change_flag;
    };
    // The steps share one manager and build on each other, so their order matters: the first
    // relies on the fixture's base key 36, and each repeated value on the step before it.
    // Sensitivity is not part of the zone and reports nothing.
    const Step step_arr[] = {
        {"SameBaseKey", [](RecordingMalvMgr& m) { m.set_base_key(36); }, false},
        {"BaseKey", [](RecordingMalvMgr& m) { m.set_base_key(48); }, true},
        {"Channel", [](RecordingMalvMgr& m) { m.set_channel(2); }, true},
        {"SameChannel", [](RecordingMalvMgr& m) { m.set_channel(2); }, false},
        {"Loop", [](RecordingMalvMgr& m) { m.set_kbd_loop(true); }, true},
        {"ActivityOff", [](RecordingMalvMgr& m) { m.set_activity(false); }, true},
        {"StillOff", [](RecordingMalvMgr& m) { m.set_activity(false); }, false},
        {"Sensitivity", [](RecordingMalvMgr& m) { m.set_sensitivity(0.5f); }, false},
        {"ModeOfSameRange", [](RecordingMalvMgr& m) { m.set_mode(3); }, false},
        {"ModeOfOtherRange",
         [](RecordingMalvMgr& m)
         {
             // Mode 3, left by the previous step, has the same range as mode 1. A range of 5 makes
             // mode 4 differ, and it has to be set before the switch that compares the two.
             m.algo(4)._key_range = 5;
             m.set_mode(4);
         },
         true},
    };
    for (const Step& s : step_arr)
    {
        s.apply(_mgr);
        EXPECT_EQ(_mgr.take_zone_change(), s.change_flag) << s.name;
        // Asking again must give false, because the first call has already cleared the flag.
        EXPECT_FALSE(_mgr.take_zone_change()) << s.name;
    }
}

TEST_F(MixinFixture, MidiAndTicksDoNotAllocate)
{
    tvx::test::AllocGuard guard;
    // Notes 30 to 49 lie below, inside and above the zone of 36 to 47, so both the taken and the
    // refused paths run under the guard. Recording the events happens in the same span and must
    // not allocate either.
    for (int note = 30; note < 50; ++note)
    {
        _mgr.send_midi_note_on(0, note, float(note), 0.f, 1.f, true);
        _mgr.send_midi_note_off(0, note, 0.f);
    }
    _mgr.send_midi_cc(0, 1, 10);
    _mgr.send_midi_chn_cmd(0, 11, 123, 0);
    _mgr.tick(64);
    _mgr.set_activity(false);
    EXPECT_EQ(guard.get_count(), 0u);
}

// ---- algorithm base and toolkit

TEST(MalvAlgoBase, ToolkitLinksAndLifecycle)
{
    RecordingAlgo algo;
    EXPECT_FALSE(algo.is_initialised());
    EXPECT_EQ(algo.get_max_morph_time(), 1.f);
    EXPECT_EQ(algo.get_sensibility(), 1.f);

    mppi::MalvLedMgr<12>            led;
    tvx::test::PluginInternalDouble dsp;
    mppi::BankManager               bank;
    mppi::PMorpher                  morpher;
    // Bound as the interface so that the address compared later is that of the interface part of
    // the morpher.
    mppi::PMorpherCmdInterface&     cmd = morpher;
    mppi::MalvToolkit               toolkit;
    // The mutator is only linked, never used here.
    tvx::test::RecordingPresetMutator mut;
    toolkit.init(dsp, bank, cmd, mut, led);
    // This overload has no mutator argument and must leave the one linked by the call before it in
    // place.
    toolkit.init(dsp, bank, cmd, led);  // keeps the mutator
    EXPECT_EQ(toolkit.use_mutator(), &mut);
    EXPECT_EQ(toolkit.use_led_mgr(), &led);

    // Linking the toolkit is what makes the algorithm count as initialised, before init has been
    // called.
    algo.set_toolkit(toolkit);
    EXPECT_TRUE(algo.is_initialised());
    EXPECT_EQ(algo.use_toolkit().use_morph_cmd(), &cmd);
    EXPECT_EQ(algo.use_toolkit().use_dsp(), &dsp);
    EXPECT_EQ(algo.use_toolkit().use_bank(), &bank);
    algo.init();
    // Drops the algorithm's links as well as reaching its own hook, so the algorithm needs
    // set_toolkit again before it can be used.
    algo.restore();
    EXPECT_EQ(algo._event_arr,
              (std::vector<Event>{{RecordingAlgo::INIT, -1, 0}, {RecordingAlgo::RESTORE, -1, 0}}));
    EXPECT_FALSE(algo.is_initialised());
    EXPECT_EQ(algo.use_toolkit().use_led_mgr(), nullptr);
    EXPECT_EQ(algo.use_toolkit().use_mutator(), nullptr);

    // Clears the mutator too, unlike the shorter init.
    toolkit.restore();
    EXPECT_EQ(toolkit.use_dsp(), nullptr);
    EXPECT_EQ(toolkit.use_mutator(), nullptr);
}

}  // namespace
