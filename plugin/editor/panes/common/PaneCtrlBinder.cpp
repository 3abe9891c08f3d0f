#include "editor/panes/common/PaneCtrlBinder.h"

#include "editor/ZDMalvarinGui.h"
#include "editor/panes/main/ZdmMainParamMgr.h"

#include "mppi/core/iface/MetaControl.h"
#include "mppi/gui/listen/MainParamCtrlListener.h"
#include "pengui/win/CtrlGroupItem.h"
#include "pengui/win/TimerMultiClient.h"

#include <algorithm>
#include <climits>

namespace pane_ctrl
{

void bind(ZDMalvarinGui& gui, pengui::ControlInterface& ctrl, mppi::MainParamCtrlListener& listener,
          ZdmMainParamMgr& mgr, int index, bool mod_flag)
{
    ctrl.set_listener(&listener);
    if (mod_flag) { gui.set_main_mgr_mod(mgr, listener, index); }
    else { gui.set_main_mgr(mgr, listener, index); }
    gui.setup_main_param_midi(mgr, index);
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
    pengui::CtrlGroupItem* cgi_ptr = ctrl.get_group();
    if (cgi_ptr == nullptr) { return; }
    cgi_ptr->erase(ctrl);
    cgi_ptr->invalidate();
}

void detach(ZDMalvarinGui* gui_ptr, pengui::ControlInterface& ctrl, ZdmMainParamMgr& mgr, int index)
{
    leave_group(ctrl);
    mgr.detach();
    if (gui_ptr != nullptr) { gui_ptr->release_meta_control(index, ctrl); }
}

void detach_meter(ZDMalvarinGui* gui_ptr, pengui::ControlInterface& meter)
{
    leave_group(meter);
    if (gui_ptr != nullptr) { gui_ptr->use_timer_multi_client_fast().remove_client(meter); }
}

pengui::Rect extent(const CtrlList& ctrl_list)
{
    pengui::Rect r;
    bool         any_flag = false;
    for (const pengui::ControlInterface* ctrl_ptr : ctrl_list)
    {
        const pengui::Rect& box = ctrl_ptr->get_box();
        if (box.x1 == INT_MIN || box.is_empty()) { continue; }
        const pengui::Rect b = box + ctrl_ptr->get_rel_coord();
        if (!any_flag) { r = b; }
        else
        {
            r = pengui::Rect(std::min(r.x1, b.x1), std::min(r.y1, b.y1), std::max(r.x2, b.x2),
                             std::max(r.y2, b.y2));
        }
        any_flag = true;
    }
    return r;
}

std::vector<pengui::Coord2D> arrange_side_by_side(const std::vector<CtrlList>& strip_list)
{
    std::vector<pengui::Coord2D> shift_list;
    int                          right = 0;
    for (size_t k = 0; k < strip_list.size(); ++k)
    {
        const CtrlList&    strip = strip_list[k];
        const pengui::Rect e     = extent(strip);
        const int          dx    = (k == 0) ? 0 : right + STRIP_GAP - e.x1;
        for (pengui::ControlInterface* ctrl_ptr : strip)
        {
            ctrl_ptr->set_rel_coord(ctrl_ptr->get_rel_coord() + pengui::Coord2D(dx, 0));
        }
        if (!e.is_empty()) { right = e.x2 + dx; }
        shift_list.emplace_back(dx, 0);
    }
    return shift_list;
}

void build_semitone_notches(ZDMalvarinGui& gui, int index, std::vector<double>& notch_list)
{
    const mppi::NormalizedParamInterface* param_ptr = gui.use_mcl()[size_t(index)].use_param();
    notch_list.clear();
    for (int s = -36; s <= 36; ++s) { notch_list.push_back(param_ptr->normalize_val(s)); }
}

}  // namespace pane_ctrl
