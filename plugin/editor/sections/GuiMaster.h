#pragma once

#include "editor/GuiPart.h"
#include "editor/sections/MasterListeners.h"

#include "mppi/gui/listen/ListenerClipLed.h"
#include "mppi/hp/HPListenerBase.h"
#include "pengui/ctrl/button/Diode.h"
#include "pengui/ctrl/pot/Knob.h"
#include "pengui/ctrl/button/PushButton.h"
#include "pengui/ctrl/pot/Spin.h"
#include "pengui/ctrl/meter/VuMeterNeedle.h"
#include "pengui/menu/TextBox.h"

// The master strip: master volume knob, output needles and clip LED in the master group;
// polyphony and MIDI channel selectors and the panic button in the configuration group. The knob
// and the polyphony edit hidden parameters; the channel and the panic act on the DSP object and
// the on-screen keyboard. Editor thread only: the meters read the DSP object's atomics on the
// editor's fast timer, the clip LED takes the detector's latch on its own ticks.
class GuiMaster : public GuiPart
{
public:
    static constexpr int POLYPHONY_CTRL_X  = 61;
    static constexpr int POLYPHONY_CTRL_Y  = 52;
    static constexpr int POLYPHONY_TB_X    = 11;
    static constexpr int POLYPHONY_TB_Y    = 50;
    static constexpr int POLYPHONY_TB_W    = 35;
    static constexpr int POLYPHONY_TB_H    = 10;
    static constexpr int CHANNEL_CTRL_X    = 61;
    static constexpr int CHANNEL_CTRL_Y    = 24;
    static constexpr int CHANNEL_TB_X      = 11;
    static constexpr int CHANNEL_TB_Y      = 22;
    static constexpr int CHANNEL_TB_W      = 35;
    static constexpr int CHANNEL_TB_H      = 10;
    static constexpr int PANIC_CTRL_X      = 85;
    static constexpr int PANIC_CTRL_Y      = 31;
    static constexpr int MASTER_VOL_CTRL_X = 21;
    static constexpr int MASTER_VOL_CTRL_Y = 26;
    static constexpr int CLIP_LED_CTRL_X   = 116;
    static constexpr int CLIP_LED_CTRL_Y   = 40;
    static constexpr int VU_METER_L_CTRL_X = 76;
    static constexpr int VU_METER_L_CTRL_Y = 75;
    static constexpr int VU_METER_R_CTRL_X = 156;
    static constexpr int VU_METER_R_CTRL_Y = 75;

    static constexpr int  CGI_MASTER  = 1;  // the layout's control-group items of this strip
    static constexpr int  CGI_CONFIG  = 2;
    static constexpr char TB_LEGEND[] = "a mix pane tb :";

    GuiMaster() = default;

    // std::bad_cast when the DSP part is not the product's.
    int  init(ZDMalvarinGui& gui);
    int  build();
    void restore() {}
    // The clip LED ticks on a timer of the window's: it must stop while the window and the
    // layout still exist, before the aggregate goes.
    void stop_own_timers() { _clip_led.desactivate_diode(); }
    void init_tb(pengui::TextBox& tb, int w, int h);

    pengui::Spin&          use_poly_spin() noexcept { return _poly_spin; }
    PolyCtrlListener&      use_poly_ctrl_listener() noexcept { return _poly_ctrl_listener; }
    pengui::TextBox&       use_poly_tb() noexcept { return _poly_tb; }
    PolyTbListener&        use_poly_tb_listener() noexcept { return _poly_tb_listener; }
    pengui::PushButton&    use_panic_button() noexcept { return _panic_pb; }
    MidiPanicListener&     use_panic_listener() noexcept { return _panic_listener; }
    pengui::Spin&          use_chn_spin() noexcept { return _chn_spin; }
    MidiChCtrlListener&    use_chn_ctrl_listener() noexcept { return _chn_ctrl_listener; }
    pengui::TextBox&       use_chn_tb() noexcept { return _chn_tb; }
    MidiChTbListener&      use_chn_tb_listener() noexcept { return _chn_tb_listener; }
    pengui::Knob&          use_vol_knob() noexcept { return _vol_knob; }
    mppi::HPListenerBase&  use_vol_listener() noexcept { return _vol_listener; }
    pengui::Diode&         use_clip_led() noexcept { return _clip_led; }
    mppi::ListenerClipLed& use_clip_listener() noexcept { return _clip_listener; }
    pengui::VuMeterNeedle& use_vu(int chn) noexcept { return chn == 0 ? _vu_l : _vu_r; }
    VuMeterMainListener&   use_vu_listener(int chn) noexcept
    {
        return chn == 0 ? _vu_l_listener : _vu_r_listener;
    }

private:
    pengui::Spin          _poly_spin;
    PolyCtrlListener      _poly_ctrl_listener;
    pengui::TextBox       _poly_tb;
    PolyTbListener        _poly_tb_listener;
    pengui::PushButton    _panic_pb;
    MidiPanicListener     _panic_listener;
    pengui::Spin          _chn_spin;
    MidiChCtrlListener    _chn_ctrl_listener;
    pengui::TextBox       _chn_tb;
    MidiChTbListener      _chn_tb_listener;
    pengui::Knob          _vol_knob;
    mppi::HPListenerBase  _vol_listener;
    pengui::Diode         _clip_led;
    mppi::ListenerClipLed _clip_listener;
    pengui::VuMeterNeedle _vu_l;
    pengui::VuMeterNeedle _vu_r;
    VuMeterMainListener   _vu_l_listener;
    VuMeterMainListener   _vu_r_listener;
    ZDMalvarinDsp*        _dsp_ptr = nullptr;  // not owned; null when not the product's
};
