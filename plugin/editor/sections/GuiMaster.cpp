/*
 * Joins the master strip's controls to their listeners, then gives them their looks and places.
 * init() goes first: it stores the editor and the DSP pointer that build() reads, and attaches the
 * listeners of every control but the meters, which build() attaches. Volume and polyphony go
 * through hidden parameters, whereas the channel, panic, clip and meter listeners are given the
 * editor or the DSP object. Without a usable DSP pointer the controls are still built, but those
 * DSP links are skipped.
 */
#include "editor/sections/GuiMaster.h"

#include "editor/ZDMalvarinGui.h"
#include "editor/ZdmGuiCtrlSetup.h"
#include "editor/ZdmGuiLayout.h"
#include "editor/ZdmHPGuiMgr.h"
#include "editor/sections/SectionFnc.h"
#include "engine/ZDMalvarinDsp.h"
#include "engine/fx/Effect.h"

#include "mppi/hp/HPLayout.h"
#include "pengui/win/CtrlGroupItem.h"
#include "pengui/win/TimerMultiClient.h"

int GuiMaster::init(ZDMalvarinGui& gui)
{
    set_gui(gui);
    // Null both without a DSP part and when the part has another type, so the panic, clip and
    // meter wiring tests it first.
    _dsp_ptr = (gui.get_dsp() != nullptr) ? dynamic_cast<ZDMalvarinDsp*>(gui.get_dsp()) : nullptr;

    // Polyphony: the box writes through the spin, whose listener writes and reprints the box.
    bind_hp_listener(gui, mppi::hp::POLYPHONY, _poly_ctrl_listener);
    bind_hp_listener(gui, mppi::hp::POLYPHONY, _poly_tb_listener);
    _poly_tb.set_listener(&_poly_tb_listener);
    _poly_spin.set_listener(&_poly_ctrl_listener);
    _poly_ctrl_listener.set_display_ptr(&_poly_tb);
    _poly_tb_listener.set_ctrl_listener(_poly_ctrl_listener);

    bind_hp_listener(gui, mppi::hp::MASTER_VOL_2, _vol_listener);
    _vol_knob.set_listener(&_vol_listener);

    if (_dsp_ptr != nullptr) { _panic_listener.init(*_dsp_ptr); }
    _panic_pb.set_listener(&_panic_listener);

    _chn_ctrl_listener.init(gui);
    _chn_tb_listener.init(gui);
    _chn_spin.push_back_listener(&_chn_ctrl_listener);
    _chn_tb.push_back_listener(&_chn_tb_listener);
    // The channel is not bound to a hidden parameter here; its box listener joins the editor's
    // slow timer and so gets regular ticks.
    gui.use_timer_multi_client_slow().add_client(_chn_tb_listener);
    _chn_ctrl_listener.set_tb_ptr(&_chn_tb);

    // The effect may be null as well; the LED then still gets its listener, but no detector is set
    // here.
    if (_dsp_ptr != nullptr && _dsp_ptr->use_effect() != nullptr)
    {
        _clip_listener.set_clip_detector(_dsp_ptr->use_effect()->use_clip_detector());
    }
    _clip_led.set_listener(&_clip_listener);
    return 0;
}

int GuiMaster::build()
{
    ZDMalvarinGui&           gui    = *use_gui();
    ZdmGuiCtrlSetup&         setup  = gui.use_ctrl_setup();
    pengui::CtrlGroupItem&   master = gui.use_gui_layout().use_cgi(CGI_MASTER);
    pengui::CtrlGroupItem&   config = gui.use_gui_layout().use_cgi(CGI_CONFIG);
    mppi::HPMetaControlList& hp_mcl = gui.use_hp_gui_mgr().use_hp_mcl();

    // One step per voice.
    setup.setup_sp_07(_poly_spin);
    _poly_spin.set_quick_step(1.0 / 32);
    _poly_spin.set_very_quick_step(1.0 / 32);
    _poly_spin.set_rel_coord(pengui::Coord2D(POLYPHONY_CTRL_X, POLYPHONY_CTRL_Y));
    // The list is indexed by hidden parameter; the spin is paired with the same listener that
    // init() bound to POLYPHONY.
    hp_mcl[mppi::hp::POLYPHONY].connect(_poly_spin, _poly_ctrl_listener);
    config.push_back(_poly_spin);

    setup.setup_kn_37(_vol_knob, false);
    _vol_knob.set_rel_coord(pengui::Coord2D(MASTER_VOL_CTRL_X, MASTER_VOL_CTRL_Y));
    hp_mcl[mppi::hp::MASTER_VOL_2].connect(_vol_knob, _vol_listener);
    master.push_back(_vol_knob);
    _vol_listener.update_display();

    setup.setup_pb_157(_panic_pb);
    place_ctrl(config, _panic_pb, PANIC_CTRL_X, PANIC_CTRL_Y);

    // One step per channel, Omni included.
    setup.setup_sp_07(_chn_spin);
    // Sixteen steps of 0.0625 add up to 1 and so join 17 positions, enough for the 16 MIDI
    // channels and Omni.
    _chn_spin.set_quick_step(1.0 / 16);
    _chn_spin.set_very_quick_step(1.0 / 16);
    place_ctrl(config, _chn_spin, CHANNEL_CTRL_X, CHANNEL_CTRL_Y);

    init_tb(_poly_tb, POLYPHONY_TB_W, POLYPHONY_TB_H);
    place_ctrl(config, _poly_tb, POLYPHONY_TB_X, POLYPHONY_TB_Y);
    // The box shows the voices from the start, not from their first change.
    _poly_ctrl_listener.update_display();
    init_tb(_chn_tb, CHANNEL_TB_W, CHANNEL_TB_H);
    place_ctrl(config, _chn_tb, CHANNEL_TB_X, CHANNEL_TB_Y);

    setup.setup_vn_15(_vu_l);
    setup.setup_vn_16(_vu_r);
    _vu_l.set_rel_coord(pengui::Coord2D(VU_METER_L_CTRL_X, VU_METER_L_CTRL_Y));
    _vu_r.set_rel_coord(pengui::Coord2D(VU_METER_R_CTRL_X, VU_METER_R_CTRL_Y));
    // Channel 0 is the left needle and 1 the right, the same numbering as use_vu().
    _vu_l_listener.set_index_chn(0);
    _vu_r_listener.set_index_chn(1);
    if (_dsp_ptr != nullptr)
    {
        _vu_l_listener.set_dsp(*_dsp_ptr);
        _vu_r_listener.set_dsp(*_dsp_ptr);
    }
    _vu_l.set_listener(&_vu_l_listener);
    _vu_r.set_listener(&_vu_r_listener);
    master.push_back(_vu_l);
    master.push_back(_vu_r);

    setup.setup_clipping_led(_clip_led);
    place_ctrl(master, _clip_led, CLIP_LED_CTRL_X, CLIP_LED_CTRL_Y);
    return 0;
}

void GuiMaster::init_tb(pengui::TextBox& tb, int w, int h)
{
    init_section_tb(*use_gui(), tb, w, h, TB_LEGEND);
}
