// The on-screen keyboard panel on the real editor and DSP part: its key table, clicks into the
// DSP part's editor MIDI ring, the Malvarin zone overlay and LEDs, and the notes the DSP part
// shows through its GUI update ring.
#include "EditorRig.h"
#include "MidiLogReceiver.h"

#include "editor/sections/GuiKeyboard.h"
#include "editor/sections/GuiMalvarin.h"

#include "mppi/hp/HPLayout.h"
#include "mppi/hp/HPMainMgr.h"
#include "mppi/malv/MalvLedMgrInterface.h"
#include "mppi/malv/param/ParamMKbdOffset.h"
#include "pengui/headless/HeadlessSurface.h"
#include "pengui/win/CtrlGroupItem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tvx::test
{
namespace
{

using Log = std::vector<std::string>;

GuiKeyboard& kbd_of(EditorRig& r) { return r.data()._effect.use_kbd(); }

// What the editor's keyboard has sent the audio thread since the last call.
Log take_sent(EditorRig& r)
{
    Log             log;
    MidiLogReceiver rcv(log);
    r.dsp().use_gui_midi_fifo().drain(rcv);
    return log;
}

// Only the decoded messages, without the time stamps and raw copies.
Log decoded(const Log& log)
{
    Log out;
    for (const std::string& s : log)
    {
        if (s.rfind("ts ", 0) != 0 && s.rfind("cmd ", 0) != 0) { out.push_back(s); }
    }
    return out;
}

pengui::Coord2D key_point(GuiKeyboard& kbd, int key, int dx, int dy)
{
    const pengui::PianoKeyboard::KeyInfo& info = kbd.use_piano().use_key_info(key);
    return kbd.use_piano().get_coord() + pengui::Coord2D(info.x + dx, info.y + dy);
}

bool is_pressed(GuiKeyboard& kbd, int note)
{
    const int key = kbd.use_piano().find_index_by_code(note);
    return key >= 0 && kbd.use_piano().use_key_info(key).pressed_flag;
}

// Records the velocities of the piano's presses.
class VeloRecorder : public pengui::DefaultEventListener
{
public:
    void send_custom_event(long event, void* data_ptr) override
    {
        if (event != pengui::PianoKeyboard::Event_NOTE_ON) { return; }
        _velo_arr.push_back(static_cast<pengui::PianoKeyboard::KeyEvent*>(data_ptr)->velo);
    }
    std::vector<float> _velo_arr;
};

TEST(GuiKeyboard, KeysFollowTheTable)
{
    const struct
    {
        int key;
        int note;
        int type;
        int x;
    } rows[] = {
        {0, 34, 10, 10},   // the lowest black key
        {22, 87, 3, 391},  // the highest black key
        {23, 33, 12, 0},   // the lowest key, with its own picture
        {55, 88, 4, 394},  // the highest key
    };
    EditorRig              r;
    pengui::PianoKeyboard& piano = kbd_of(r).use_piano();
    ASSERT_EQ(piano.get_nbr_keys(), 56);
    for (const auto& row : rows)
    {
        const pengui::PianoKeyboard::KeyInfo& info = piano.use_key_info(row.key);
        EXPECT_EQ(info.note_code, row.note) << row.key;
        EXPECT_EQ(info.button_type, row.type) << row.key;
        EXPECT_EQ(info.x, row.x) << row.key;
        EXPECT_EQ(info.y, 0) << row.key;
        EXPECT_EQ(info.overlay_type, -1) << row.key;
    }
    const int c4 = piano.find_index_by_code(60);
    EXPECT_EQ(piano.use_key_info(c4).x, 197);
    EXPECT_EQ(piano.use_key_info(c4).button_type, 0);
    // Every note from 33 to 88 once; black keys before white ones.
    std::set<int> notes;
    for (int k = 0; k < 56; ++k)
    {
        const int note = piano.use_key_info(k).note_code;
        notes.insert(note);
        EXPECT_EQ(GuiKeyboard::_key_arr[note % 12].black_flag, k < 23) << k;
    }
    EXPECT_EQ(notes.size(), 56u);
    EXPECT_EQ(*notes.begin(), 33);
    EXPECT_EQ(*notes.rbegin(), 88);

    // Key pictures by number and frame; the lowest key's own.
    EXPECT_EQ(piano.use_button_desc(12).frame_arr[0].pic.get_data(),
              r.gui().get_pic("pb_156_0").get_data());
    EXPECT_EQ(piano.use_button_desc(12).frame_arr[1].pic.get_data(),
              r.gui().get_pic("pb_156_1").get_data());
    EXPECT_EQ(piano.use_button_desc(1).frame_arr[1].pic.get_data(),
              r.gui().get_pic("pb_155_1").get_data());
    EXPECT_EQ(piano.use_button_desc(11).frame_arr[0].pic.get_data(),
              r.gui().get_pic("pb_154_0").get_data());
    EXPECT_EQ(piano.use_button_desc(1).hit_box.get_box(), pengui::Rect(0, 0, 8, 49));
    EXPECT_EQ(piano.use_button_desc(0).hit_box.get_box(), pengui::Rect(0, 0, 12, 76));
    EXPECT_EQ(piano.get_rel_coord(), pengui::Coord2D(56, 15));
    EXPECT_EQ(piano.get_box(), pengui::Rect(0, 0, 407, 77));
}

TEST(GuiKeyboard, ClickDepthGivesTheVelocity)
{
    EditorRig    r;
    GuiKeyboard& kbd = kbd_of(r);
    VeloRecorder rec;
    kbd.use_piano().push_back_listener(&rec);
    // Black key 0 (A#), 10 pixels down; then C (note 60), 60 pixels down, below the black keys.
    kbd.use_piano().hit_key(key_point(kbd, 0, 3, 10));
    kbd.use_piano().release_latest_pressed_key();
    kbd.use_piano().hit_key(key_point(kbd, kbd.use_piano().find_index_by_code(60), 3, 60));
    kbd.use_piano().release_latest_pressed_key();
    ASSERT_EQ(rec._velo_arr.size(), 2u);
    EXPECT_FLOAT_EQ(rec._velo_arr[0], 20.f / 49.f);
    EXPECT_EQ(rec._velo_arr[1], 2.f);
}

// The build centres the pitch wheel and tells the synthesizer so; keys, wheels and the range
// switch play through the DSP part's editor ring on the manager's channel. A velocity of 2.0
// reaches it as MIDI velocity 127.
TEST(GuiKeyboard, PlaysIntoTheDspPartsEditorRing)
{
    EditorRig    r;
    GuiKeyboard& kbd = kbd_of(r);
    EXPECT_EQ(&r.gui().use_kbd_mgr(), &kbd.use_kbd_mgr());
    EXPECT_EQ(kbd.use_pitch_wheel().get_val(), 0.5);
    EXPECT_EQ(take_sent(r), (Log{"ts 0", "bend 0 0", "cmd 0 14 0 64"}));

    kbd.use_kbd_mgr().set_channel(2);
    kbd.use_piano().hit_key(key_point(kbd, kbd.use_piano().find_index_by_code(60), 3, 60));
    kbd.use_piano().release_latest_pressed_key();
    kbd.use_range_switch().set_val_user(0.5, 200);  // 12 semitones
    kbd.use_pitch_wheel().set_val_user(0.75, 200);
    kbd.use_mod_wheel().set_val_user(0.5, 200);
    EXPECT_EQ(decoded(take_sent(r)),
              (Log{"on 2 60 60 0 1.984375 t", "off 2 60 1", "bend 2 6", "cc 2 1 64", "cc 2 33 0"}));
}

TEST(GuiKeyboard, HoldOffReleasesTheLatchedKeysOnEveryTheirChannel)
{
    EditorRig              r;
    GuiKeyboard&           kbd   = kbd_of(r);
    pengui::PianoKeyboard& piano = kbd.use_piano();
    take_sent(r);

    kbd.use_hold().set_val_user(1.0, 200);
    EXPECT_TRUE(piano.is_toggle_mode());
    EXPECT_TRUE(take_sent(r).empty());
    piano.hit_key(key_point(kbd, piano.find_index_by_code(60), 3, 60));
    kbd.use_kbd_mgr().set_channel(5);
    piano.hit_key(key_point(kbd, piano.find_index_by_code(64), 3, 60));
    EXPECT_TRUE(is_pressed(kbd, 60));
    EXPECT_TRUE(is_pressed(kbd, 64));
    EXPECT_EQ(decoded(take_sent(r)), (Log{"on 0 60 60 0 1.984375 t", "on 5 64 64 0 1.984375 t"}));

    kbd.use_hold().set_val_user(0.0, 200);
    EXPECT_FALSE(piano.is_toggle_mode());
    // One on the manager's channel, one on the other channel that still holds a key.
    EXPECT_EQ(decoded(take_sent(r)), (Log{"cc 5 123 0", "cc 0 123 0"}));
    EXPECT_FALSE(is_pressed(kbd, 60));
    EXPECT_FALSE(is_pressed(kbd, 64));

    kbd.use_hold().set_val_user(0.0, 200);
    EXPECT_EQ(decoded(take_sent(r)), (Log{"cc 5 123 0"}));
    kbd.use_hold().set_val_user(1.0, 200);
    EXPECT_TRUE(take_sent(r).empty());
}

// One row of window pixels across the keyboard panel, below the black keys.
std::vector<uint32_t> kbd_row(EditorRig& r)
{
    r.pump();
    auto* surf_ptr = dynamic_cast<pengui::HeadlessSurface*>(r.window().use_surface());
    std::vector<uint32_t> row;
    if (surf_ptr == nullptr) { return row; }
    for (int x = 0; x < 467; ++x) { row.push_back(surf_ptr->get_rgb(x, 303 + 15 + 74)); }
    return row;
}

// The window columns where two rows differ, as [first, last + 1), or {0, 0}.
std::pair<int, int> changed_span(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    int first = -1;
    int last  = -1;
    for (int x = 0; x < int(a.size()); ++x)
    {
        if (a[size_t(x)] == b[size_t(x)]) { continue; }
        if (first < 0) { first = x; }
        last = x;
    }
    return (first < 0) ? std::pair<int, int>{0, 0} : std::pair<int, int>{first, last + 1};
}

// The overlay starts at the zone's C and keeps only what lies over the piano (window x 56 to
// 462). The hold and range switches, 15 pixels wide from x 43, lie over the piano's first two
// columns.
TEST(GuiKeyboard, OverlayCoversTheZoneOverThePiano)
{
    const struct
    {
        int mode;
        int offset;
        int x1;  // window columns the overlay covers
        int x2;
    } rows[] = {
        {2, -1, 0, 0},
        {2, 0, 0, 0},
        {2, 1, 0, 0},
        {2, 8, 0, 0},
        {2, 9, 0, 0},
        {2, 2, 56 + 2, 56 + 25},
        {3, 3, 56 + 25, 56 + 111},
        {2, 7, 56 + 369, 56 + 407},
    };
    EditorRig    r;
    GuiKeyboard& kbd = kbd_of(r);
    ASSERT_EQ(r.open(), 0);
    kbd.set_malvarin_mode(2);
    kbd.set_malvarin_offset(-1);
    const std::vector<uint32_t> bare = kbd_row(r);
    ASSERT_EQ(bare.size(), 467u);
    for (const auto& row : rows)
    {
        kbd.set_malvarin_mode(row.mode);
        kbd.set_malvarin_offset(row.offset);
        EXPECT_EQ(changed_span(bare, kbd_row(r)), std::make_pair(row.x1, row.x2)) << row.offset;
    }

    // Mode 6 shares the overlay of mode 5; other modes have their own.
    kbd.set_malvarin_offset(4);
    kbd.set_malvarin_mode(5);
    const std::vector<uint32_t> mode_5 = kbd_row(r);
    kbd.set_malvarin_mode(6);
    EXPECT_EQ(kbd_row(r), mode_5);
    kbd.set_malvarin_mode(4);
    EXPECT_NE(kbd_row(r), mode_5);
}

TEST(GuiKeyboard, LedsShowOnlyOverThePianoInTheMorphingModes)
{
    const struct
    {
        int              mode;
        int              offset;
        std::vector<int> shown;
        std::vector<int> x;  // of the shown LEDs, in the panel's group
    } rows[] = {
        {0, -1, {}, {}},
        {0, 2, {9, 10, 11}, {60, 68, 73}},
        {1, 7, {0, 1, 2, 3, 4}, {428, 435, 441, 449, 453}},
        {2, 2, {}, {}},
        {6, 7, {}, {}},
        {0,
         4,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         {170, 177, 183, 191, 195, 207, 213, 219, 227, 232, 240, 245}},
    };
    EditorRig              r;
    GuiKeyboard&           kbd       = kbd_of(r);
    pengui::CtrlGroupItem& cgi       = r.data()._layout.use_cgi(4);
    const int              nbr_ctrls = 5;  // piano, hold, range, two wheels
    for (const auto& row : rows)
    {
        kbd.set_malvarin_offset(row.offset);
        kbd.set_malvarin_mode(row.mode);
        std::vector<int> shown;
        std::vector<int> x;
        for (int i = 0; i < 12; ++i)
        {
            if (!kbd.use_vu(i)._shown_flag) { continue; }
            shown.push_back(i);
            x.push_back(kbd.use_vu(i)._led.get_rel_coord().x);
            EXPECT_EQ(kbd.use_vu(i)._led.get_rel_coord().y, GuiKeyboard::_led_info_arr[i].y);
        }
        EXPECT_EQ(shown, row.shown) << row.mode << " " << row.offset;
        EXPECT_EQ(x, row.x) << row.mode << " " << row.offset;
        EXPECT_EQ(cgi.get_nbr_controls(), nbr_ctrls + int(row.shown.size()));
    }
}

// Each LED shows its key's level on the fast timer's ticks, shown or hidden.
TEST(GuiKeyboard, LedsFollowTheDspLevelsOnTheFastTimer)
{
    EditorRig    r;
    GuiKeyboard& kbd = kbd_of(r);
    ASSERT_EQ(r.open(), 0);
    r.dsp().use_led_mgr().reset_async(9);
    r._rig.render(64);
    const float level = r.dsp().use_led_mgr().get_key_led_value(9);
    ASSERT_GT(level, 0.f);
    EXPECT_EQ(kbd.use_vu(9)._led.get_val(), 0.0);
    r.run(double(1.f / 30.f), 1);
    EXPECT_EQ(kbd.use_vu(9)._led.get_val(), double(level));
    EXPECT_EQ(kbd.use_vu(8)._led.get_val(), 0.0);
}

// The section's knobs drive the panel until the panel's restore.
TEST(GuiKeyboard, MalvarinKnobsReachThePanelUntilItsRestore)
{
    EditorRig                 r;
    GuiKeyboard&              kbd    = kbd_of(r);
    pengui::ControlInterface& offset = r.gui().use_malvarin_ctrl_offset()._ctrl;
    pengui::ControlInterface& mode   = r.gui().use_malvarin_ctrl_mode()._ctrl;
    // The section's build showed the parameters' values.
    EXPECT_EQ(kbd.get_malvarin_offset(),
              int(mppi::ParamMKbdOffset::conv_n_to_d(float(offset.get_val()))));
    offset.set_val_user(0.3, 200);
    mode.set_val_user(1.0, 200);
    EXPECT_EQ(kbd.get_malvarin_offset(), 2);
    EXPECT_EQ(kbd.get_malvarin_mode(), 6);

    r.gui().restore();
    r._init_flag = false;
    offset.set_val_user(0.8, 200);
    mode.set_val_user(0.0, 200);
    EXPECT_EQ(kbd.get_malvarin_offset(), 2);
    EXPECT_EQ(kbd.get_malvarin_mode(), 6);
}

TEST(GuiKeyboard, OpenLendsTheManagerToTheDspPartAndCloseTakesItBack)
{
    EditorRig r;
    EXPECT_FALSE(r.dsp().is_gui_kbd_attached());
    for (int k = 0; k < 2; ++k)
    {
        ASSERT_EQ(r.open(), 0);
        EXPECT_TRUE(r.dsp().is_gui_kbd_attached());
        EXPECT_TRUE(r.dsp().use_synth_core()->is_gui_kbd_attached());
        EXPECT_EQ(r.gui().close(), 0);
        EXPECT_FALSE(r.dsp().is_gui_kbd_attached());
        EXPECT_FALSE(r.dsp().use_synth_core()->is_gui_kbd_attached());
    }
    // Restored while open: the DSP part lets go of the keyboard too.
    ASSERT_EQ(r.open(), 0);
    r.gui().restore();
    r._init_flag = false;
    EXPECT_FALSE(r.dsp().is_gui_kbd_attached());
}

// What the host plays shows on the piano and wheels once the editor drains its ring; nothing of
// it is sent back.
TEST(GuiKeyboard, HostMidiShowsThroughTheGuiUpdateRing)
{
    EditorRig    r;
    GuiKeyboard& kbd = kbd_of(r);
    ASSERT_EQ(r.open(), 0);
    r._rig.render(64);  // takes the build's centred bend
    ASSERT_TRUE(take_sent(r).empty());

    std::thread host(
        [&r]
        {
            r.dsp().send_midi_note_on(0, 60, 60.f, 0.f, 1.f, true);
            r.dsp().send_midi_note_on(0, 62, 62.f, 0.f, 1.f, true);
            r.dsp().send_midi_cc(0, 1, 64);
            r.dsp().send_midi_pitch_bend(0, 1.f);  // semitones
            r._rig.render(64);
        });
    host.join();
    // Nothing touched the widgets on the other thread.
    EXPECT_FALSE(is_pressed(kbd, 60));
    EXPECT_EQ(kbd.use_mod_wheel().get_val(), 0.0);
    EXPECT_EQ(kbd.use_pitch_wheel().get_val(), 0.5);

    r.run(double(1.f / 30.f), 1);  // the fast timer drains
    EXPECT_TRUE(is_pressed(kbd, 60));
    EXPECT_TRUE(is_pressed(kbd, 62));
    EXPECT_TRUE(kbd.use_kbd_mgr().get_key_state(60));
    EXPECT_DOUBLE_EQ(kbd.use_mod_wheel().get_val(), 0.5);
    EXPECT_DOUBLE_EQ(kbd.use_pitch_wheel().get_val(), 0.75);  // 1 of 2 semitones up

    std::thread host_2(
        [&r]
        {
            r.dsp().send_midi_note_off(0, 62, 1.f);
            r._rig.render(64);
        });
    host_2.join();
    r.gui().drain_gui_updates();
    EXPECT_TRUE(is_pressed(kbd, 60));
    EXPECT_FALSE(is_pressed(kbd, 62));

    std::thread host_3(
        [&r]
        {
            // Decoded, then raw, as MIDI input delivers a controller.
            r.dsp().send_midi_cc(0, 123, 0);
            r.dsp().send_midi_chn_cmd(0, 0xB, 123, 0);
            r._rig.render(64);
        });
    host_3.join();
    r.gui().drain_gui_updates();
    EXPECT_FALSE(is_pressed(kbd, 60));
    EXPECT_TRUE(take_sent(r).empty());
}

// A full ring may have lost releases: the keys the DSP part pressed are let go, the user's stay.
TEST(GuiKeyboard, DroppedRecordsReleaseTheAutomaticPresses)
{
    EditorRig              r;
    GuiKeyboard&           kbd   = kbd_of(r);
    pengui::PianoKeyboard& piano = kbd.use_piano();
    ASSERT_EQ(r.open(), 0);
    kbd.use_hold().set_val_user(1.0, 200);
    piano.hit_key(key_point(kbd, piano.find_index_by_code(64), 3, 60));

    std::thread host(
        [&r]
        {
            r.dsp().send_midi_note_on(0, 60, 60.f, 0.f, 1.f, true);
            for (int i = 0; i < ZDMalvarinDsp::GUI_UPDATE_SIZE + 10; ++i)
            {
                r.dsp().post_gui_kbd_pitch_bend(0.f);
            }
        });
    host.join();
    r.gui().drain_gui_updates();
    EXPECT_FALSE(is_pressed(kbd, 60));
    EXPECT_FALSE(kbd.use_kbd_mgr().get_key_state(60));
    EXPECT_TRUE(is_pressed(kbd, 64));
}

// Keys the DSP part showed pressed when the editor closed are released when it opens again:
// their releases were never queued.
TEST(GuiKeyboard, OpenForgetsKeysShownBeforeTheLastClose)
{
    EditorRig    r;
    GuiKeyboard& kbd = kbd_of(r);
    ASSERT_EQ(r.open(), 0);
    std::thread host([&r] { r.dsp().send_midi_note_on(0, 60, 60.f, 0.f, 1.f, true); });
    host.join();
    r.gui().drain_gui_updates();
    ASSERT_TRUE(is_pressed(kbd, 60));
    EXPECT_EQ(r.gui().close(), 0);
    std::thread host_2([&r] { r.dsp().send_midi_note_off(0, 60, 1.f); });
    host_2.join();
    ASSERT_EQ(r.open(), 0);
    EXPECT_FALSE(is_pressed(kbd, 60));
}

}  // namespace
}  // namespace tvx::test
