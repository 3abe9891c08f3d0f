/*
 * Drives the keyboard manager from both sides and checks what it sends and what it shows. User
 * actions on the keys, the wheels and the range selector pass through their listeners to the
 * manager, which writes MIDI into the FIFO; draining it yields a text log with a decoded line and
 * a raw "cmd" line for each message. The "auto" calls report notes, bends and modulation that come
 * from elsewhere: they must update key states and controls but leave the FIFO empty. The bend
 * range is shared state, kept by the manager and passed on to the FIFO and, through the host's
 * MIDI manager, to the input device.
 */
#include "mppi/gui/keyboard/MidiGuiKeyboardMgr.h"

#include "FakeDsp.h"
#include "FakeMidiDevices.h"
#include "MidiLogReceiver.h"
#include "mppi/gui/keyboard/ListenerKeyboard.h"
#include "mppi/gui/keyboard/ListenerModWheel.h"
#include "mppi/gui/keyboard/ListenerPitchBendRange.h"
#include "mppi/gui/keyboard/ListenerPitchWheel.h"
#include "mppi/midi/queue/MidiGuiFifo.h"
#include "mppi/midi/MidiMgr.h"
#include "mppi/support/RecordingControl.h"
#include "mppi/support/TestHost.h"
#include "pengui/ctrl/keyboard/PianoKeyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Log = std::vector<std::string>;
using tvx::test::MidiLogReceiver;
using tvx::test::RecordingControl;

// The keyboard panel as the editor wires it: keys 60, 61 and 62 side by side, each 10 x 76 with
// the velocity box (0, 0, 12, 76); the wheels and the range selector on their listeners; the
// manager sending into the DSP part's editor ring, which drain() empties into a recording
// receiver as the render call would.
class KbdRig
{
protected:
    KbdRig()
    {
        kbd.set_nbr_keys(3);
        // Key k plays note 60 + k and starts at x = 10 * k, so the tests press x = 5 for note 60
        // and x = 15 for note 61.
        for (int k = 0; k < 3; ++k) { kbd.set_key_info(k, 0, -1, 60 + k, 10 * k, 0); }
        kbd.set_key_hit_box(0, pengui::BoundingBoxDefaultChecker(pengui::Rect(0, 0, 10, 76)));
        kbd.set_velocity_mapper(0, pengui::KeyVelocityDefaultMapper(pengui::Rect(0, 0, 12, 76)));
        kbd.set_listener(&kbd_listener);
        pitch.set_listener(&pitch_listener);
        mod.set_listener(&mod_listener);
        range.set_listener(&range_listener);

        mgr.set_midi_gui_fifo(fifo);
        mgr.set_host(host.use_host_gui());
        mgr.set_controls(kbd, pitch, mod);
        // Range changes reach the input device along this chain of host, MIDI manager and input;
        // one test cuts it link by link.
        host.set_midi_mgr(&midi);
        midi.set_input_device(&in);
    }

    // Emptying the FIFO means that a second call returns just what was sent since the first. Only
    // "ts 0" lines are dropped, so an event with another timestamp would still show up and fail
    // the comparison.
    Log drain()
    {
        Log             raw;
        MidiLogReceiver rcv(raw);
        fifo.drain(rcv);
        Log out;
        for (const std::string& line : raw)
        {
            if (line != "ts 0") { out.push_back(line); }
        }
        return out;
    }
    void click(pengui::MouseMessage::MouseState state, int x, int y)
    {
        const pengui::Coord2D p(x, y);
        pengui::MouseClick    m(pengui::Rect(p, pengui::Coord2D(1, 1)), p, state,
                                pengui::MouseMessage::NO_KEY, pengui::MouseMessage::RELEASED);
        kbd.send_message(m);
    }
    void press(int x, int y) { click(pengui::MouseMessage::PRIMARY, x, y); }
    // The release point is fixed at (0, 0), whichever key is held; the note that ends is the held
    // one, not the one under the pointer.
    void release() { click(pengui::MouseMessage::RELEASED, 0, 0); }
    bool is_down(int key) const { return kbd.use_key_info(key).pressed_flag; }

    // Declaration order matters: the host is built from dsp and the listeners from mgr, so each
    // has to follow the object it refers to.
    tvx::test::FakeDsp           dsp{1};
    tvx::test::TestHost          host{dsp};
    tvx::test::FakeMidiIn        in;
    mppi::MidiMgr                midi;
    mppi::MidiGuiFifo            fifo;
    mppi::MidiGuiKeyboardMgr     mgr;
    pengui::PianoKeyboard        kbd{pengui::Coord2D(0, 0), nullptr, 0, pengui::Coord2D(30, 80)};
    RecordingControl             pitch;
    RecordingControl             mod;
    RecordingControl             range;
    mppi::ListenerKeyboard       kbd_listener{mgr};
    mppi::ListenerPitchWheel     pitch_listener{mgr};
    mppi::ListenerModWheel       mod_listener{mgr};
    mppi::ListenerPitchBendRange range_listener{mgr};
};

class KbdMgrTest : public ::testing::Test, protected KbdRig
{
};

struct WheelCase
{
    const char* name;
    double      val;  // of the control
    Log         midi;
};

// Casts to float and formats with the receiver's own num(), so that the expected text can equal
// the logged text character by character.
std::string bend(double semitones) { return "bend 0 " + MidiLogReceiver::num(float(semitones)); }

class PitchWheelBytes : public ::testing::TestWithParam<WheelCase>, protected KbdRig
{
};

// The control value corresponds to a position of value * 16384, sent low seven bits first. For
// 0.75 that is 12288, bytes 0 and 96; less the centre 8192 it leaves 4096, half of the 2 semitone
// range, hence a bend of 1. At 1.0 the product would need a fifteenth bit, so the position stops
// at 16383 and the bend falls just short of 2. At 0.505 the dead zone gives the exact centre,
// bytes 0 and 64, instead of about 8274.
TEST_P(PitchWheelBytes, AreTheRoundedFourteenBitPosition)
{
    ASSERT_TRUE(pitch.set_val_user(GetParam().val, 200));
    EXPECT_EQ(drain(), GetParam().midi);
}

// The bend in semitones comes back from the bytes with the ring's range of 2.
const WheelCase pitch_cases[] = {
    {"DeadZone", 0.505, {bend(0), "cmd 0 14 0 64"}},
    {"FullUp", 1.0, {bend(8191 * 2.0 / 8192), "cmd 0 14 127 127"}},
    {"FullDown", 0.0, {bend(-2), "cmd 0 14 0 0"}},
    {"HalfUp", 0.75, {bend(1), "cmd 0 14 0 96"}},
    // 8500.5 rounds to the even 8500, where rounding half away from zero would give 8501.
    {"TieToEven", 17001.0 / 32768, {bend(308 * 2.0 / 8192), "cmd 0 14 52 66"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PitchWheelBytes, ::testing::ValuesIn(pitch_cases),
                         [](const auto& info) { return std::string(info.param.name); });

class ModWheelBytes : public ::testing::TestWithParam<WheelCase>, protected KbdRig
{
};

TEST_P(ModWheelBytes, AreControllersOneAndThirtyThree)
{
    ASSERT_TRUE(mod.set_val_user(GetParam().val, 200));
    EXPECT_EQ(drain(), GetParam().midi);
}

// Controller 1 carries the upper seven bits and goes first, controller 33 the lower seven. Each of
// the two messages gives a decoded line and a raw line, hence four entries.
Log mod_midi(int msb, int lsb)
{
    const std::string m = std::to_string(msb);
    const std::string l = std::to_string(lsb);
    return {"cc 0 1 " + m, "cmd 0 11 1 " + m, "cc 0 33 " + l, "cmd 0 11 33 " + l};
}

// Same scaling as for the pitch wheel but without a centre: 0.5 gives 8192, which splits into 64
// and 0, and 2.5 / 16384 gives 2.5, which rounds to the even 2.
const WheelCase mod_cases[] = {
    {"Full", 1.0, mod_midi(127, 127)},
    {"Half", 0.5, mod_midi(64, 0)},
    {"Quarter", 0.25, mod_midi(32, 0)},
    {"TieToEven", 2.5 / 16384, mod_midi(0, 2)},
};

INSTANTIATE_TEST_SUITE_P(Cases, ModWheelBytes, ::testing::ValuesIn(mod_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KbdMgrTest, WheelPositionTimesRangeIsTheBend)
{
    pitch.set_val_user(1.0, 200);
    // The position held by the manager reaches exactly 1, unlike the transmitted one, so this
    // product is exactly 2.
    EXPECT_EQ(mgr.get_pitch_bend_pos() * mgr.get_pitch_bend_range(), 2.f);
    pitch.set_val_user(0.0, 200);
    EXPECT_EQ(mgr.get_pitch_bend_pos() * mgr.get_pitch_bend_range(), -2.f);
    pitch.set_val_user(0.505, 200);
    EXPECT_EQ(mgr.get_pitch_bend_pos(), 0.f);
}

TEST_F(KbdMgrTest, RangeSelectorSetsTheRangeEverywhere)
{
    struct Row
    {
        double val;
        float  semitones;
    };
    // The three ranges sit at 0, 0.5 and 1, and a value midway between two of them takes the upper
    // one: 0.25 selects 12 and 0.75 selects 24, while 0.24 still selects 2.
    for (const Row& r : {Row{0.24, 2}, Row{0.25, 12}, Row{0.5, 12}, Row{0.75, 24}, Row{1.0, 24}})
    {
        SCOPED_TRACE(r.val);
        ASSERT_TRUE(range.set_val_user(r.val, 200));
        // The control keeps the value it was given and does not jump to the position of the
        // selected range.
        EXPECT_EQ(range.get_val(), r.val);
        EXPECT_EQ(mgr.get_pitch_bend_range(), r.semitones);
        ASSERT_FALSE(in._bend_range_arr.empty());
        EXPECT_EQ(in._bend_range_arr.back(), r.semitones);
        EXPECT_EQ(fifo.get_pitch_bend_range(), r.semitones);
    }
    // One call per selection, although 12 and 24 are each selected twice in a row: an unchanged
    // range is passed on too.
    EXPECT_EQ(in._bend_range_arr.size(), 5u);

    range.set_val_user(0.5, 200);
    pitch.set_val_user(0.75, 200);
    // Half up of 12 semitones is 6, yet the bytes equal those of the HalfUp case: the range
    // affects the decoded bend, not the message.
    EXPECT_EQ(drain(), (Log{bend(6), "cmd 0 14 0 96"}));
}

TEST_F(KbdMgrTest, RangeWithoutMidiManagerOrInputIsOnlyStored)
{
    // Two different breaks in the chain: first a MIDI manager without input, then no MIDI manager
    // at all. Either way the manager and the FIFO must still take the new range.
    midi.set_input_device(nullptr);
    range.set_val_user(1.0, 200);
    host.set_midi_mgr(nullptr);
    range.set_val_user(0.5, 200);
    EXPECT_TRUE(in._bend_range_arr.empty());
    EXPECT_EQ(mgr.get_pitch_bend_range(), 12.f);
    EXPECT_EQ(fifo.get_pitch_bend_range(), 12.f);

    mppi::MidiGuiKeyboardMgr alone;
    alone.set_pitch_bend_range_user(24.f);
    EXPECT_EQ(alone.get_pitch_bend_range(), 24.f);
}

TEST_F(KbdMgrTest, AutomaticBendMovesTheWheelWithoutSending)
{
    // 5 semitones exceed the range of 2, so the position is clipped to 1. Then -1 semitone gives
    // -0.5, which the control shows as (-0.5 + 1) / 2 = 0.25.
    mgr.set_pitch_bend_auto(5.f);
    EXPECT_EQ(mgr.get_pitch_bend_pos(), 1.f);
    EXPECT_EQ(pitch.get_val(), 1.0);
    mgr.set_pitch_bend_auto(-1.f);
    EXPECT_EQ(mgr.get_pitch_bend_pos(), -0.5f);
    EXPECT_EQ(pitch.get_val(), 0.25);
    mgr.set_mod_wheel_auto(0.5f);
    EXPECT_EQ(mod.get_val(), 0.5);
    EXPECT_TRUE(drain().empty());

    range.set_val_user(0.5, 200);
    // With the range now 12, -6 semitones is again half way down, so the wheel lands on the same
    // 0.25.
    mgr.set_pitch_bend_auto(-6.f);
    EXPECT_EQ(pitch.get_val(), 0.25);
}

TEST_F(KbdMgrTest, MouseNoteReportedBackIsNotSentAgain)
{
    // y = 19 is a quarter of the velocity box's height and gives velocity 0.5, byte 32. The tests
    // that press at y = 38 get velocity 1, byte 64, so 1 is the middle MIDI velocity and not the
    // maximum.
    press(5, 19);
    EXPECT_EQ(drain(), (Log{"on 0 60 60 0 0.5 t", "cmd 0 9 60 32"}));
    mgr.note_on_auto(60);  // the DSP part shows what it received
    EXPECT_TRUE(mgr.get_key_state(60));
    EXPECT_TRUE(is_down(0));
    EXPECT_TRUE(drain().empty());
    release();
    EXPECT_EQ(drain(), (Log{"off 0 60 1", "cmd 0 8 60 64"}));
    mgr.note_off_auto(60);
    EXPECT_FALSE(mgr.get_key_state(60));
    EXPECT_FALSE(is_down(0));
    EXPECT_TRUE(drain().empty());
}

TEST_F(KbdMgrTest, NoteWithoutKeyOnlySetsItsKeyStateBit)
{
    mgr.note_on_auto(100);
    EXPECT_TRUE(mgr.get_key_state(100));
    EXPECT_FALSE(is_down(0) || is_down(1) || is_down(2));
    EXPECT_TRUE(drain().empty());
    EXPECT_FALSE(mgr.get_key_state(99));
    EXPECT_FALSE(mgr.get_key_state(128));  // outside the map: reads as clear
}

TEST_F(KbdMgrTest, AutomaticAllNotesOffClearsKeysAndStates)
{
    // Note 90 has no key on this keyboard, which checks that the state map is cleared in full and
    // not just for the visible keys.
    for (int note : {60, 61, 62, 90}) { mgr.note_on_auto(note); }
    mgr.all_notes_off_auto();
    for (int note : {60, 61, 62, 90}) { EXPECT_FALSE(mgr.get_key_state(note)) << note; }
    EXPECT_FALSE(is_down(0) || is_down(1) || is_down(2));
    EXPECT_TRUE(drain().empty());
}

// The mark follows changes of state, not calls: adding a note that is already on, or removing one
// that is already off, leaves the key valid.
TEST_F(KbdMgrTest, InvalidKeysMarkStateChangesUntilValidated)
{
    EXPECT_FALSE(mgr.is_key_invalid(64));
    mgr.add_note(64);
    EXPECT_TRUE(mgr.get_key_state(64));
    EXPECT_TRUE(mgr.is_key_invalid(64));
    mgr.validate_key(64);
    EXPECT_FALSE(mgr.is_key_invalid(64));
    mgr.add_note(64);  // no change
    EXPECT_FALSE(mgr.is_key_invalid(64));
    mgr.all_notes_off_auto();
    // Note 64 was on and so changed; 65 was off already and must stay unmarked.
    EXPECT_TRUE(mgr.is_key_invalid(64));
    EXPECT_FALSE(mgr.is_key_invalid(65));
    mgr.validate_key(64);
    mgr.remove_note(64);
    EXPECT_FALSE(mgr.is_key_invalid(64));
    mgr.note_on_auto(7);
    EXPECT_TRUE(mgr.is_key_invalid(7));  // bit 7 of byte 0
    EXPECT_FALSE(mgr.is_key_invalid(8));
}

TEST_F(KbdMgrTest, HeldNoteEndsOnTheChannelItWasPlayedOn)
{
    // The channel changes while key 60 is held. Its note-off must still go to channel 0, since a
    // note-off on channel 5 would leave the note sounding.
    press(5, 38);
    mgr.set_channel(5);
    press(15, 38);  // the drag releases key 60, which sounded on channel 0
    release();
    EXPECT_EQ(drain(), (Log{"on 0 60 60 0 1 t", "cmd 0 9 60 64", "off 0 60 1", "cmd 0 8 60 64",
                            "on 5 61 61 0 1 t", "cmd 5 9 61 64", "off 5 61 1", "cmd 5 8 61 64"}));
}

TEST_F(KbdMgrTest, UserAllNotesOffReachesEveryChannelWithKeysDown)
{
    mgr.all_notes_off_user();
    EXPECT_EQ(drain(), (Log{"cc 0 123 0", "cmd 0 11 123 0"}));

    // In toggle mode a key stays down after the next press, so notes 60 and 61 are held on
    // channels 0 and 3 while the current channel is 9. The current channel is served first, then
    // the others that have keys down.
    kbd.set_toggle_mode(true);
    press(5, 38);
    mgr.set_channel(3);
    press(15, 38);
    mgr.set_channel(9);
    drain();
    mgr.all_notes_off_user();
    EXPECT_EQ(drain(), (Log{"cc 9 123 0", "cmd 9 11 123 0", "cc 0 123 0", "cmd 0 11 123 0",
                            "cc 3 123 0", "cmd 3 11 123 0"}));
    mgr.all_notes_off_user();  // the keys were let go: the current channel only
    EXPECT_EQ(drain(), (Log{"cc 9 123 0", "cmd 9 11 123 0"}));
}

TEST_F(KbdMgrTest, KeyDownFromOutsideIsReleasedOnTheCurrentChannel)
{
    // No channel was recorded for this key because the manager did not send its note-on, so the
    // release falls back to the current channel, 2.
    mgr.set_channel(2);
    mgr.note_on_auto(61);  // host MIDI
    press(15, 38);         // no second note
    release();
    EXPECT_EQ(drain(), (Log{"off 2 61 1", "cmd 2 8 61 64"}));
}

TEST_F(KbdMgrTest, NotesOutsideTheMidiRangeAreNotSent)
{
    mgr.note_on_user(128, 1.f);
    mgr.note_on_user(-1, 1.f);
    mgr.note_off_user(200);
    EXPECT_TRUE(drain().empty());
}

TEST(KbdMgrUnwired, OperationsWithoutTheirLinksDoNothing)
{
    mppi::MidiGuiKeyboardMgr mgr;
    mgr.note_on_user(60, 1.f);
    mgr.note_off_user(60);
    mgr.all_notes_off_user();
    mgr.set_mod_wheel_user(0.5f);
    mgr.set_pitch_bend_pos_user(0.5f);
    // The position is stored even with no FIFO or control to pass it to.
    EXPECT_EQ(mgr.get_pitch_bend_pos(), 0.5f);
    mgr.note_on_auto(60);
    mgr.all_notes_off_auto();
    mgr.set_pitch_bend_auto(1.f);
    mgr.set_mod_wheel_auto(1.f);

    pengui::PianoKeyboard kbd;
    RecordingControl      pitch;
    RecordingControl      mod;
    mgr.set_controls(kbd, pitch);
    mgr.set_mod_wheel_auto(0.75f);  // no mod wheel
    EXPECT_EQ(mod.get_val(), 0.0);
    mgr.set_pitch_bend_auto(2.f);
    // No range was set on this manager, so the initial range of 2 applies and a bend of 2
    // semitones is full up.
    EXPECT_EQ(pitch.get_val(), 1.0);
}

TEST(KbdListener, ForwardsOnlyTheUsersKeyEvents)
{
    mppi::MidiGuiFifo        fifo;
    mppi::MidiGuiKeyboardMgr mgr;
    mgr.set_midi_gui_fifo(fifo);
    mppi::ListenerKeyboard listener;
    EXPECT_EQ(listener.use_gui_kbd_mgr(), nullptr);

    pengui::PianoKeyboard::KeyEvent ev;
    ev.note_code = 64;
    ev.user_flag = true;
    listener.send_custom_event(pengui::PianoKeyboard::Event_NOTE_ON, &ev);  // no manager yet
    listener.set_gui_kbd_mgr(mgr);
    EXPECT_EQ(listener.use_gui_kbd_mgr(), &mgr);
    listener.send_custom_event(0, nullptr);  // another control's event
    listener.send_custom_event(pengui::PianoKeyboard::Event_NOTE_ON, &ev);
    ev.user_flag = false;
    listener.send_custom_event(pengui::PianoKeyboard::Event_NOTE_OFF, &ev);
    ev.user_flag = true;
    listener.send_custom_event(pengui::PianoKeyboard::Event_NOTE_OFF, &ev);

    Log             log;
    MidiLogReceiver rcv(log);
    // Of the five events two get through: the first came before the manager was set, event 0 is
    // not a key event, and the note-off with user_flag false is a change the user did not make,
    // which must not be sent.
    EXPECT_EQ(fifo.drain(rcv), 2);
    EXPECT_EQ(log, (Log{"ts 0", "on 0 64 64 0 1 t", "cmd 0 9 64 64", "ts 0", "off 0 64 1",
                        "cmd 0 8 64 64"}));
}

TEST(KbdListener, RangeTableAndOutOfRangeValues)
{
    EXPECT_EQ(mppi::ListenerPitchBendRange::_value_arr[0], 2.f);
    EXPECT_EQ(mppi::ListenerPitchBendRange::_value_arr[1], 12.f);
    EXPECT_EQ(mppi::ListenerPitchBendRange::_value_arr[2], 24.f);
    mppi::MidiGuiKeyboardMgr     mgr;
    mppi::ListenerPitchBendRange listener(mgr);
    // The return value is the input unchanged; clipping applies to the table index alone, so 7.0
    // selects the last entry and -3.0 the first.
    EXPECT_EQ(listener.change_num_val_user(7.0, 200), 7.0);
    EXPECT_EQ(mgr.get_pitch_bend_range(), 24.f);
    listener.change_num_val_user(-3.0, 200);
    EXPECT_EQ(mgr.get_pitch_bend_range(), 2.f);
}

}  // namespace
