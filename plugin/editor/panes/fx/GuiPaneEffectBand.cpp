#include "editor/panes/fx/GuiPaneEffectBand.h"

#include "editor/ZDMalvarinGui.h"

#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/iface/HostDspInterface.h"
#include "mppi/units/FreqUnit.h"
#include "mppi/units/TimeUnit.h"
#include "pengui/text/FontInterface.h"

int GuiPaneEffectBand::init(ZDMalvarinGui& gui, int index)
{
    set_gui(gui);
    _band_index = index;
    _param_base = FIRST_PARAM + PARAM_STRIDE * index;
    const int b = _param_base;
    _delay.bind(gui, b + Offset_DELAY, true);
    _cutoff.bind(gui, b + Offset_CUTOFF, true);
    _fatness.bind(gui, b + Offset_FATNESS, true);
    _res.bind(gui, b + Offset_RES, true);
    _type.bind(gui, b + Offset_FILT_TYPE, false);
    _dist_gain.bind(gui, b + Offset_DIST_GAIN, true);
    _dist_type.bind(gui, b + Offset_DIST_TYPE, true);
    _dist_dens.bind(gui, b + Offset_DIST_DENS, true);
    _band_gain.bind(gui, b + Offset_GAIN, true);
    _band_pan.bind(gui, b + Offset_PAN, true);
    _wetdry.bind(gui, b + Offset_WETDRY, true);
    _ctrl_mgr.init(_delay.use_ctrl(), _cutoff.use_ctrl(), _res.use_ctrl(), _fatness.use_ctrl(),
                   _dist_gain.use_ctrl(), _dist_type.use_ctrl(), _dist_dens.use_ctrl(),
                   _band_gain.use_ctrl(), _band_pan.use_ctrl());
    return 0;
}

void GuiPaneEffectBand::change_time_unit(const mppi::TimeUnit& unit)
{
    // The filter type prints no time, and the dry/wet panel is left as the product has it.
    for (ZdmMainParamMgr* mgr_ptr :
         {&_delay.use_mgr(), &_cutoff.use_mgr(), &_fatness.use_mgr(), &_res.use_mgr(),
          &_dist_gain.use_mgr(), &_dist_type.use_mgr(), &_dist_dens.use_mgr(),
          &_band_gain.use_mgr(), &_band_pan.use_mgr()})
    {
        mgr_ptr->change_time_unit(unit);
    }
    DelayListener& delay = _delay.use_listener();
    static_cast<mppi::TimeUnitSensitiveInterface&>(delay).change_time_unit(unit);
    delay.update_display();
}

void GuiPaneEffectBand::change_freq_unit(const mppi::FreqUnit& unit)
{
    _cutoff.use_listener().set_freq_unit(unit);
    _cutoff.use_listener().update_display();
}

void GuiPaneEffectBand::notify_delay_link(bool linked_flag)
{
    if (_band_index > 0)
    {
        _ctrl_mgr.set_ctrl_transparent(GuiBandCtrlMgr::CtrlOffset_DLY_FADER, linked_flag);
    }
    _delay_lnk.set_val_auto(linked_flag ? LED_ON : 0.0, FLAG_LED);
}

void GuiPaneEffectBand::notify_freq_link(bool linked_flag)
{
    if (_band_index > 0)
    {
        _ctrl_mgr.set_ctrl_transparent(GuiBandCtrlMgr::CtrlOffset_CUTOFF, linked_flag);
    }
    _cutoff_lnk.set_val_auto(linked_flag ? LED_ON : 0.0, FLAG_LED);
}

void GuiPaneEffectBand::notify_band_path_changed()
{
    ZDMalvarinGui* gui_ptr = use_gui();
    if (gui_ptr == nullptr || _band_index < 0) { return; }
    mppi::DspInterface* dsp_ptr = gui_ptr->get_dsp();
    if (dsp_ptr == nullptr || dsp_ptr->get_host() == nullptr) { return; }
    const bool stereo_flag = dsp_ptr->get_host()->is_output_connected(0, 1);
    if (_output_shown_flag && stereo_flag == _stereo_flag) { return; }
    _stereo_flag       = stereo_flag;
    _output_shown_flag = true;
    _ctrl_mgr.set_ctrl_transparent(GuiBandCtrlMgr::CtrlOffset_PAN, !stereo_flag);
}

void GuiPaneEffectBand::setup_fatness_tb(pengui::TextBox& tb)
{
    ZDMalvarinGui* gui_ptr = use_gui();
    if (gui_ptr != nullptr && gui_ptr->get_nbr_font() > 1 && gui_ptr->get_font(1) != nullptr)
    {
        tb.set_font(*gui_ptr->get_font(1));
    }
    tb.set_text_hot_point(pengui::Coord2D(0, 0));
    tb.set_editable_flag(false);
    tb.set_frame_size(pengui::Coord2D(FATNESS_TB_W, FATNESS_TB_H));
    tb.set_justification(pengui::TextFrame::Justification_CENTER);
    tb.set_font_color(FATNESS_COLOR);
    tb.set_text("1234567");  // until the selector's first label
    tb.set_box(pengui::Rect(0, 0, FATNESS_TB_W, FATNESS_TB_H));
    tb.set_rel_coord(pengui::Coord2D(FATNESS_TB_X, FATNESS_TB_Y));
}
