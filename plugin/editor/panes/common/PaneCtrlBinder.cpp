/*
 * Links a pane's parameter controls to the editor and takes them out again. bind attaches listener
 * and manager, place positions the control and connects its meta-control, and detach removes the
 * group, manager and meta-control links. The index selects the parameter, so one control needs the
 * same index in all these calls.
 */
#include "editor/panes/common/PaneCtrlBinder.h"

#include "editor/ZDMalvarinGui.h"
#include "editor/panes/main/ZdmMainParamMgr.h"

#include "mppi/core/iface/MetaControl.h"
#include "mppi/gui/listen/MainParamCtrlListener.h"
#include "pengui/win/CtrlGroupItem.h"
#include "pengui/win/TimerMultiClient.h"

namespace pane_ctrl
{

void bind(ZDMalvarinGui& gui, pengui::ControlInterface& ctrl, mppi::MainParamCtrlListener& listener,
          ZdmMainParamMgr& mgr, int index, bool mod_flag)
{
    ctrl.set_listener(&listener);
    if (mod_flag) { gui.set_main_mgr_mod(mgr, listener, index); }
    else { gui.set_main_mgr(mgr, listener, index); }
}

void connect(ZDMalvarinGui& gui, pengui::ControlInterface& ctrl, mppi::ListenerBase& listener,
             int index)
{
    gui.use_mcl()[size_t(index)].connect(ctrl, listener);
}

void place(ZDMalvarinGui& gui, pengui::ControlInterface& ctrl, mppi::ListenerBase& listener,
           int index, int x, int y)
{
    ctrl.set_rel_coord(pengui::Coord2D(x, y));
    connect(gui, ctrl, listener, index);
}

void place(ZDMalvarinGui& gui, pengui::ControlInterface& ctrl, mppi::ListenerBase& listener,
           int index, int x, int y, pengui::CtrlGroupItem& cgi)
{
    place(gui, ctrl, listener, index, x, y);
    cgi.push_back(ctrl);
}

void leave_group(pengui::ControlInterface& ctrl)
{
    // The group is kept in a local because it still has to be redrawn once the control has left
    // it.
    pengui::CtrlGroupItem* cgi_ptr = ctrl.get_group();
    if (cgi_ptr == nullptr) { return; }
    cgi_ptr->erase(ctrl);
    cgi_ptr->invalidate();
}

void detach(ZDMalvarinGui* gui_ptr, pengui::ControlInterface& ctrl, ZdmMainParamMgr& mgr, int index)
{
    leave_group(ctrl);
    mgr.detach();
    // Without an editor, the group and manager steps above have still run. A PaneParamCtrl that
    // was never bound passes index -1 here.
    if (gui_ptr != nullptr) { gui_ptr->release_meta_control(index, ctrl); }
}

void detach_meter(ZDMalvarinGui* gui_ptr, pengui::ControlInterface& meter)
{
    leave_group(meter);
    if (gui_ptr != nullptr) { gui_ptr->use_timer_multi_client_fast().remove_client(meter); }
}

void build_semitone_notches(ZDMalvarinGui& gui, int index, std::vector<double>& notch_list)
{
    const mppi::NormalizedParamInterface* param_ptr = gui.use_mcl()[size_t(index)].use_param();
    notch_list.clear();
    // Both ends are included: -36 fills entry 0, 0 fills entry 36 and +36 fills entry 72.
    for (int s = -36; s <= 36; ++s) { notch_list.push_back(param_ptr->normalize_val(s)); }
}

}  // namespace pane_ctrl
