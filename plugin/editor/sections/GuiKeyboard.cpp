/*
 * Builds the on-screen piano with its wheels, switches and LEDs, and redraws the Malvarin zone
 * whenever its mode or octave changes. init() ties the widgets to the keyboard manager and the
 * LEDs to the LED manager; build() needs the editor stored there to fetch pictures and place the
 * controls. Mode and octave changes arrive through the do_set_ methods, which store the value and
 * call update_display(). That recomputes the overlay and the LEDs together from the two stored
 * values, so both follow the same zone.
 */
#include "editor/sections/GuiKeyboard.h"

#include "editor/ZDMalvarinGui.h"
#include "editor/ZdmGuiCtrlSetup.h"
#include "editor/ZdmGuiLayout.h"
#include "editor/ZdmHPGuiMgr.h"
#include "editor/sections/GuiMalvarin.h"
#include "engine/ZDMalvarinDsp.h"

#include "pengui/ctrl/BoundingBoxDefaultChecker.h"
#include "pengui/ctrl/keyboard/KeyVelocityDefaultMapper.h"
#include "pengui/geom/Rect.h"
#include "pengui/win/CtrlGroupItem.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

// Entries 0 to 11 are indexed by note % 12, starting from C, and x counts from that C within an
// octave 86 wide. The order therefore has to stay that of the semitones.
const GuiKeyboard::KeyType GuiKeyboard::_key_arr[NBR_KEY_TYPES] = {
    {0, 0, 148, false},  {8, 0, 155, true},   {12, 1, 149, false}, {22, 1, 155, true},
    {25, 2, 150, false}, {37, 3, 151, false}, {44, 3, 155, true},  {49, 4, 152, false},
    {58, 4, 155, true},  {61, 5, 153, false}, {71, 5, 155, true},  {74, 6, 154, false},
    {61, 5, 156, false},  // the lowest key, an A with a picture of its own
};

// The white keys' LEDs end on the window's last row: the keyboard group lies at y 303, the
// window is 402 high and an LED 10.
const GuiKeyboard::LedPlace GuiKeyboard::_led_info_arr[NBR_LEDS] = {
    {3, 89},  {10, 13}, {16, 89}, {24, 13}, {28, 89}, {40, 89},
    {46, 13}, {52, 89}, {60, 13}, {65, 89}, {73, 13}, {78, 89},
};

namespace
{

constexpr int LOWEST_TYPE    = 12;
constexpr int PIANO_X_ORIGIN = 233;  // the lowest key's x from the C two octaves below it
constexpr int ZONE_X_END     = 640;  // x_end limit: the piano's right edge from that C
constexpr int MASK_CLIP_H    = 407;
constexpr int LED_X_ORIGIN   = 177;  // PIANO_X_ORIGIN - KBD_X

// The note must not be negative, as the remainder is used directly as an index. Note 34 gives
// entry 10, a black key.
bool is_black(int note) noexcept { return GuiKeyboard::_key_arr[note % 12].black_flag; }

}  // namespace

int GuiKeyboard::init(ZDMalvarinGui& gui, ZDMalvarinDsp& dsp)
{
    set_gui(gui);
    mppi::HostGuiInterface* host_ptr = gui.get_host();

    _kbd_mgr.set_midi_gui_fifo(dsp.use_gui_midi_fifo());
    // The manager is linked to a host only when the editor has one.
    if (host_ptr != nullptr) { _kbd_mgr.set_host(*host_ptr); }
    _kbd_mgr.set_controls(_piano, _pitch_wheel, _mod_wheel);

    _piano_listener.set_gui_kbd_mgr(_kbd_mgr);
    _piano.set_listener(&_piano_listener);
    _piano.set_box(pengui::Rect(0, 0, KBD_W, KBD_H));

    _hold.set_listener(&_hold_listener);
    _mod_wheel.set_listener(&_mod_listener);
    _pitch_wheel.set_listener(&_pitch_listener);
    _range_sw.set_listener(&_range_listener);

    init_leds(dsp.use_led_mgr());
    return 0;
}

void GuiKeyboard::init_leds(mppi::MalvLedMgrInterface& led_mgr)
{
    for (int i = 0; i < NBR_LEDS; ++i)
    {
        VuMeterBundle& b = _vu_arr[i];
        b._listener.init(led_mgr, i);
        // Each LED listens to the LED manager under its own index, which is also its index in
        // _led_info_arr, so both follow the same semitone order.
        b._led.push_back_listener(&b._listener);
    }
}

int GuiKeyboard::build()
{
    ZDMalvarinGui& gui = *use_gui();

    for (int t = 0; t < NBR_KEY_TYPES; ++t)
    {
        const KeyType& kt = _key_arr[t];
        _piano.set_key_nbr_frames(t, 2);
        for (int frame = 0; frame < 2; ++frame)
        {
            char name_0[16];
            std::snprintf(name_0, sizeof(name_0), "pb_%02d_%d", kt.pic_nbr, frame);
            const int index = gui.get_pic_index(name_0);
            // A missing picture stops the build here, before the negative index can reach
            // get_pic().
            if (index < 0)
            {
                throw std::runtime_error(std::string("GuiKeyboard::build() : No picture ") +
                                         name_0 + ".");
            }
            _piano.set_key_pic(t, frame, gui.get_pic(long(index)));
        }
        // Hit boxes are 8 by 49 for black keys and 12 by 76 for white ones. The velocity rectangle
        // is 49 high for both, so it spans only the upper part of a white key's hit box.
        const int w = kt.black_flag ? 8 : 12;
        _piano.set_key_hit_box(
            t, pengui::BoundingBoxDefaultChecker(pengui::Rect(0, 0, w, kt.black_flag ? 49 : 76)));
        _piano.set_velocity_mapper(t, pengui::KeyVelocityDefaultMapper(pengui::Rect(0, 0, w, 49)));
    }

    // Black keys first: keys are hit in index order, so they win over the white keys they cover.
    _piano.set_nbr_keys(NBR_KEYS);
    // The index runs on across both passes, so it is not the note minus LOWEST_NOTE: the 23 black
    // keys take 0 to 22 and the white ones 23 to 55. Note 33, the lowest, gets index 23.
    int index = 0;
    for (const bool black_pass : {true, false})
    {
        for (int k = 0; k < NBR_KEYS; ++k)
        {
            const int note = LOWEST_NOTE + k;
            if (is_black(note) != black_pass) { continue; }
            const int type = (k == 0) ? LOWEST_TYPE : note % 12;
            // Octave start plus offset in the octave, shifted so that the lowest key begins at 0.
            // Note 33 gives 86 * 2 + 61 - 233 = 0, and note 88 gives 86 * 7 + 25 - 233 = 394,
            // whose 12 columns end within the 407 of the piano.
            const int x    = OCTAVE_W * (note / 12) + _key_arr[type].x - PIANO_X_ORIGIN;
            _piano.set_key_info(index, type, -1, note, x, 0);
            ++index;
        }
    }

    pengui::CtrlGroupItem& cgi = gui.use_gui_layout().use_cgi(CGI_KBD);
    _piano.set_rel_coord(pengui::Coord2D(KBD_X, KBD_Y));
    cgi.push_back(_piano);

    // Each adapter is initialised with this panel before it joins the knob's listeners, so it has
    // its target by the time the knob can notify it.
    _mode_adt.init(*this, gui.use_hp_gui_mgr());
    gui.use_malvarin_ctrl_mode()._ctrl.push_back_listener(&_mode_adt);
    _offset_adt.init(*this);
    gui.use_malvarin_ctrl_offset()._ctrl.push_back_listener(&_offset_adt);

    ZdmGuiCtrlSetup& setup = gui.use_ctrl_setup();
    setup.setup_ff_48(_hold);
    _hold.set_rel_coord(pengui::Coord2D(HOLD_X, HOLD_Y));
    cgi.push_back(_hold);
    setup.setup_sw_39(_range_sw);
    _range_sw.set_rel_coord(pengui::Coord2D(PITCH_RANGE_X, PITCH_RANGE_Y));
    cgi.push_back(_range_sw);
    setup.setup_fc_01(_mod_wheel);
    _mod_wheel.set_rel_coord(pengui::Coord2D(MOD_WHEEL_X, MOD_WHEEL_Y));
    cgi.push_back(_mod_wheel);
    setup.setup_fc_01(_pitch_wheel);
    _pitch_wheel.set_rel_coord(pengui::Coord2D(PITCH_WHEEL_X, PITCH_WHEEL_Y));
    // Centred, and the synthesizer told so through the wheel's listener.
    _pitch_wheel.set_val_user(0.5, 255);
    cgi.push_back(_pitch_wheel);

    build_leds();
    return 0;
}

void GuiKeyboard::build_leds()
{
    ZdmGuiCtrlSetup& setup = use_gui()->use_ctrl_setup();
    // The LEDs are only styled here. They join the panel's group later, through show_vu_request(),
    // once a zone is displayed.
    for (VuMeterBundle& b : _vu_arr) { setup.setup_vl_01(b._led); }
}

void GuiKeyboard::restore()
{
    _offset_adt.restore();
    _mode_adt.restore();
}

void GuiKeyboard::reset_auto_presses()
{
    for (int note = 0; note < mppi::MidiGuiKeyboardMgr::NBR_NOTES; ++note)
    {
        // Only notes the manager reports as down get an automatic release.
        if (_kbd_mgr.get_key_state(note)) { _kbd_mgr.note_off_auto(note); }
    }
}

void GuiKeyboard::do_set_toggle_mode(bool flag)
{
    _piano.set_toggle_mode(flag);
    if (flag) { return; }
    _kbd_mgr.all_notes_off_user();
    // Latched keys would stay down, silent, and a click on one would sound nothing: show them
    // released, without sending anything more.
    _piano.set_all_notes_off();
}

void GuiKeyboard::do_set_malvarin_mode(int mode)
{
    _malv_mode = mode;
    update_display();
}

void GuiKeyboard::do_set_malvarin_offset(int offset)
{
    _malv_offset = offset;
    update_display();
}

void GuiKeyboard::update_display()
{
    ZDMalvarinGui& gui     = *use_gui();
    // Picture column that falls on the piano's left edge, negative when the zone starts inside the
    // piano. Octave 3 gives 233 - 258 = -25, so the overlay starts 25 columns in, where the C of
    // note 36 lies.
    const int      left    = PIANO_X_ORIGIN - OCTAVE_W * _malv_offset;
    const int      x_start = std::max(left, 0);
    const int      x_end   = std::min(OCTAVE_W, ZONE_X_END - OCTAVE_W * _malv_offset);
    // The visible columns are cut to the piano at both ends. Octave 2 keeps 61 to 86, octave 7
    // keeps 0 to 38, and octaves 0, 1, 8 and 9 leave an empty range, so the overlay is removed.
    if (_malv_offset == -1 || x_start >= x_end) { _piano.remove_mask_pic(); }
    else
    {
        // Mode 6 shares the overlay of mode 5. The others are found by adding the mode to the
        // index of the first picture, which requires the overlay pictures to have consecutive
        // indices in mode order.
        const int       m = std::clamp(_malv_mode, 0, OVERLAY_MODE_MAX);
        pengui::Picture pic(gui.get_pic(long(gui.get_pic_index("pl_05_0") + m)));
        pic.set_hot(pengui::Coord2D(left, 0));
        pic.set_src_clipper(pengui::Rect(x_start, 0, x_end, MASK_CLIP_H));
        _piano.set_mask_pic(pic);
    }

    // LEDs are moved, added or removed before the group is invalidated and its child coordinates
    // refreshed, so that the refresh covers their new places.
    update_display_leds();
    _piano.refresh_display();
    pengui::CtrlGroupItem& cgi = gui.use_gui_layout().use_cgi(CGI_KBD);
    cgi.invalidate_all();
    cgi.refresh_child_coord();
}

void GuiKeyboard::update_display_leds()
{
    // Only the two morphing modes light keys.
    if (_malv_offset == -1 || _malv_mode < 0 || _malv_mode > 1)
    {
        for (int i = 0; i < NBR_LEDS; ++i) { show_vu_request(i, false); }
        return;
    }
    // Start of the zone in the group's coordinates. Octave 2 gives 172 - 177 = -5: LED 8 lands at
    // 55, left of the piano, and stays out, while LED 9 lands at 60 and passes the left limit of
    // 56.
    const int base = OCTAVE_W * _malv_offset - LED_X_ORIGIN;
    for (int i = 0; i < NBR_LEDS; ++i)
    {
        pengui::VuMeterLed& led = _vu_arr[i]._led;
        const int           x   = base + _led_info_arr[i].x;
        led.set_rel_coord(pengui::Coord2D(x, _led_info_arr[i].y));
        const pengui::Rect box = led.get_box();
        const int          w   = box.x2 - box.x1;
        // Shown only when it lies over the piano's columns.
        show_vu_request(i, x >= KBD_X && x + w - 1 <= KBD_X + KBD_W);
    }
}

void GuiKeyboard::show_vu_request(int index, bool show_flag)
{
    VuMeterBundle&         b   = _vu_arr[index];
    pengui::CtrlGroupItem& cgi = use_gui()->use_gui_layout().use_cgi(CGI_KBD);
    // _shown_flag mirrors membership of the group, so repeating a request changes nothing and an
    // LED is neither inserted twice nor erased when absent. Any other code that adds or removes an
    // LED must keep the flag in step.
    if (show_flag && !b._shown_flag)
    {
        b._shown_flag = true;
        cgi.push_back(b._led);
    }
    else if (!show_flag && b._shown_flag)
    {
        b._shown_flag = false;
        cgi.erase(b._led);
    }
}
