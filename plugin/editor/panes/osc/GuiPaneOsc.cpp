#include "editor/panes/osc/GuiPaneOsc.h"

#include "editor/GuiPaneLayout.h"
#include "editor/ZDMalvarinGui.h"
#include "editor/ZdmGuiCtrlSetup.h"
#include "editor/panes/common/PaneCtrlBinder.h"

#include <algorithm>

int GuiPaneOsc::init(ZDMalvarinGui& gui)
{
    _mix_pl_mgr.init(_mix_pl);
    _osc_pl_mgr.init(_osc_pl);
    set_gui(gui);
    _global.init(gui);
    for (int k = 0; k < NBR_OSC; ++k) { _item_arr[k].init(gui, k); }
    _mix_noise.init(gui);
    _mix_rm.init(gui);
    _mix_sub.init(gui);
    _mix_osc.init(gui);
    return 0;
}

int GuiPaneOsc::build(GuiPaneLayout& layout)
{
    _global.build(layout);
    for (GuiPaneOscItem& item : _item_arr) { item.build(layout); }
    _mix_noise.build(layout);
    _mix_rm.build(layout);
    _mix_sub.build(layout);
    _mix_osc.build(layout);
    use_gui()->use_ctrl_setup().setup_pl_04(_osc_pl);
    _osc_pl.set_rel_coord(pengui::Coord2D(OSC_PL_X, OSC_PL_Y));
    layout.use_cgi(GuiPaneLayout::CgiType_SPARE).push_back(_osc_pl);
    // Every strip places its controls by the same constants: side by side they do not overlap.
    const std::vector<pengui::Coord2D> shift_list = pane_ctrl::arrange_side_by_side(strips());
    std::copy(shift_list.begin(), shift_list.end(), _strip_shift_arr.begin());
    return 0;
}

std::vector<pane_ctrl::CtrlList> GuiPaneOsc::strips()
{
    std::vector<pane_ctrl::CtrlList> strip_list(Strip_NBR_ELT);
    pane_ctrl::CtrlList&             global = strip_list[Strip_GLOBAL];
    global = {&_global.use_vca()._ctrl, &_global.use_flt_freq()._ctrl, &_global.use_flt_q()._ctrl,
              &_global.use_flt_type()._ctrl};
    for (int i = 0; i < GuiPaneOscGlobal::NBR_VU; ++i)
    {
        global.push_back(&_global.use_vu(i)._rail);
    }
    for (int k = 0; k < NBR_OSC; ++k)
    {
        GuiPaneOscItem& it                  = _item_arr[k];
        strip_list[size_t(Strip_OSC_0 + k)] = {
            &it.use_slave_coarse()._ctrl, &it.use_slave_fine()._ctrl, &it.use_master_coarse()._ctrl,
            &it.use_master_fine()._ctrl,  &it.use_sync_speed()._ctrl, &it.use_sync_pos()._ctrl,
            &it.use_link_pitch()._ctrl,   &it.use_link_speed()._ctrl, &it.use_auto_gain()._ctrl,
            &it.use_pbk_mode()._ctrl,     &it.use_sync_style()._ctrl, &it.use_loop()._ctrl,
            &it.use_spl_name_tb(),        &it.use_spl_state_pl()};
    }
    strip_list[Strip_MIX_NOISE] = {&_mix_noise.use_gain()._ctrl, &_mix_noise.use_color()._ctrl,
                                   &_mix_noise.use_bal()._ctrl, &_mix_noise.use_stereo()._ctrl};
    for (int b = 0; b < GuiPaneMixRm::NBR_MIX; ++b)
    {
        strip_list[Strip_MIX_RM].push_back(&_mix_rm.use_mix(b)._ctrl);
    }
    strip_list[Strip_MIX_SUB] = {&_mix_sub.use_coarse()._ctrl, &_mix_sub.use_fine()._ctrl,
                                 &_mix_sub.use_bright()._ctrl, &_mix_sub.use_bright_type()._ctrl};
    for (int b = 0; b < GuiPaneMixSub::NBR_MIX; ++b)
    {
        strip_list[Strip_MIX_SUB].push_back(&_mix_sub.use_mix(b)._ctrl);
    }
    strip_list[Strip_MIX_OSC] = {&_mix_osc.use_spread()._ctrl, &_mix_osc.use_bal()._ctrl,
                                 &_mix_osc.use_sub_amt()._ctrl};
    for (int m = 0; m < GuiPaneMixOsc::NBR_MIX; ++m)
    {
        strip_list[Strip_MIX_OSC].push_back(&_mix_osc.use_mix(m)._ctrl);
    }
    strip_list[Strip_OSC_PL] = {&_osc_pl};
    return strip_list;
}

void GuiPaneOsc::show()
{
    for (GuiPaneOscItem& item : _item_arr) { item.show(); }
}

void GuiPaneOsc::hide()
{
    for (GuiPaneOscItem& item : _item_arr) { item.hide(); }
}

void GuiPaneOsc::detach()
{
    _global.detach();
    for (GuiPaneOscItem& item : _item_arr) { item.detach(); }
    _mix_noise.detach();
    _mix_rm.detach();
    _mix_sub.detach();
    _mix_osc.detach();
    pane_ctrl::leave_group(_osc_pl);
}

GuiPaneOsc::~GuiPaneOsc() { detach(); }

void GuiPaneOsc::set_ui_level_expert(bool flag)
{
    _global.set_ui_level_expert(flag);
    for (GuiPaneOscItem& item : _item_arr) { item.set_ui_level_expert(flag); }
}

void GuiPaneOsc::change_time_unit(const mppi::TimeUnit& unit)
{
    _global.change_time_unit(unit);
    for (GuiPaneOscItem& item : _item_arr) { item.change_time_unit(unit); }
    _mix_rm.change_time_unit(unit);
    _mix_sub.change_time_unit(unit);
    _mix_osc.change_time_unit(unit);
}
