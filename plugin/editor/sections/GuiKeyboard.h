#pragma once

#include "editor/GuiPart.h"
#include "editor/sections/GuiKeyboardInterface.h"
#include "editor/sections/KbdToggleListener.h"
#include "editor/sections/MalvarinModeAdtListener.h"
#include "editor/sections/MalvarinOffsetAdtListener.h"
#include "editor/sections/MalvarinVuListener.h"

#include "mppi/gui/keyboard/ListenerKeyboard.h"
#include "mppi/gui/keyboard/ListenerModWheel.h"
#include "mppi/gui/keyboard/ListenerPitchBendRange.h"
#include "mppi/gui/keyboard/ListenerPitchWheel.h"
#include "mppi/gui/keyboard/MidiGuiKeyboardMgr.h"
#include "pengui/ctrl/pot/Fader.h"
#include "pengui/ctrl/button/FlipFlop.h"
#include "pengui/ctrl/keyboard/PianoKeyboard.h"
#include "pengui/ctrl/button/Switch.h"
#include "pengui/ctrl/meter/VuMeterLed.h"

class ZDMalvarinDsp;
namespace mppi
{
class MalvLedMgrInterface;
}

// The on-screen keyboard panel: a 56-key piano (notes 33 to 88), hold, bend range, pitch and mod
// wheels, and the Malvarin zone shown as an overlay over its octave and, in the two morphing
// modes, as twelve LEDs over its keys.
//
// It plays through its keyboard manager into the DSP part's editor MIDI ring, drained by the
// audio thread; what the DSP part plays comes back as records of its GUI update ring, which the
// editor drains into the manager's automatic operations. So every widget here is touched on the
// editor's thread only, and nothing here ever calls the audio side directly.
class GuiKeyboard : public GuiPart, public GuiKeyboardInterface
{
public:
    static constexpr int KBD_X            = 56;
    static constexpr int KBD_Y            = 15;
    static constexpr int KBD_W            = 407;
    static constexpr int KBD_H            = 77;
    static constexpr int HOLD_X           = 43;
    static constexpr int HOLD_Y           = 15;
    static constexpr int PITCH_RANGE_X    = 43;
    static constexpr int PITCH_RANGE_Y    = 50;
    static constexpr int MOD_WHEEL_X      = 8;
    static constexpr int MOD_WHEEL_Y      = 19;
    static constexpr int PITCH_WHEEL_X    = 26;
    static constexpr int PITCH_WHEEL_Y    = 19;
    static constexpr int OCTAVE_W         = 86;
    static constexpr int NBR_KEYS         = 56;
    static constexpr int LOWEST_NOTE      = 33;
    static constexpr int NBR_KEY_TYPES    = 13;
    static constexpr int NBR_LEDS         = 12;
    static constexpr int CGI_KBD          = 4;  // the layout's control-group item of this panel
    static constexpr int OVERLAY_MODE_MAX = 5;  // the last mode with an overlay of its own

    struct KeyType
    {
        int  x;  // offset in the octave
        int  white_nbr;
        int  pic_nbr;  // key pictures "pb_<n>_0" (released) and "pb_<n>_1" (pressed)
        bool black_flag;
    };
    static const KeyType _key_arr[NBR_KEY_TYPES];

    struct LedPlace
    {
        int x;  // from the zone's C, in the panel's group
        int y;
    };
    static const LedPlace _led_info_arr[NBR_LEDS];

    struct VuMeterBundle
    {
        pengui::VuMeterLed _led;
        MalvarinVuListener _listener;
        bool               _shown_flag = false;  // a member of the panel's group
    };

    GuiKeyboard() = default;

    // Links the manager to the DSP part's editor MIDI ring and the LEDs to its LED manager.
    int  init(ZDMalvarinGui& gui, ZDMalvarinDsp& dsp);
    void init_leds(mppi::MalvLedMgrInterface& led_mgr);
    int  build();
    // The Malvarin knobs stop reaching the panel.
    void restore();

    mppi::MidiGuiKeyboardMgr& use_kbd_mgr() noexcept { return _kbd_mgr; }
    // Releases every key that the DSP part's notes pressed: their releases were lost.
    void reset_auto_presses();

    void update_display();
    void update_display_leds();
    void show_vu_request(int index, bool show_flag);
    void build_leds();

    int                    get_malvarin_mode() const noexcept { return _malv_mode; }
    int                    get_malvarin_offset() const noexcept { return _malv_offset; }
    pengui::PianoKeyboard& use_piano() noexcept { return _piano; }
    pengui::Switch&        use_range_switch() noexcept { return _range_sw; }
    pengui::Fader&         use_pitch_wheel() noexcept { return _pitch_wheel; }
    pengui::Fader&         use_mod_wheel() noexcept { return _mod_wheel; }
    pengui::FlipFlop&      use_hold() noexcept { return _hold; }
    VuMeterBundle&         use_vu(int index) noexcept { return _vu_arr[index]; }

protected:
    void do_set_malvarin_mode(int mode) override;
    void do_set_malvarin_offset(int offset) override;
    void do_set_toggle_mode(bool flag) override;

private:
    mppi::MidiGuiKeyboardMgr     _kbd_mgr;
    pengui::PianoKeyboard        _piano;
    mppi::ListenerKeyboard       _piano_listener;
    MalvarinModeAdtListener      _mode_adt;
    MalvarinOffsetAdtListener    _offset_adt;
    pengui::Switch               _range_sw;
    mppi::ListenerPitchBendRange _range_listener{_kbd_mgr};
    pengui::Fader                _pitch_wheel;
    mppi::ListenerPitchWheel     _pitch_listener{_kbd_mgr};
    pengui::Fader                _mod_wheel;
    mppi::ListenerModWheel       _mod_listener{_kbd_mgr};
    pengui::FlipFlop             _hold;
    KbdToggleListener            _hold_listener{*this};
    int                          _malv_mode   = 0;  // 0..6, as the Malvarin modes
    int                          _malv_offset = 0;  // zone octave, -1 for none
    VuMeterBundle                _vu_arr[NBR_LEDS];
};
