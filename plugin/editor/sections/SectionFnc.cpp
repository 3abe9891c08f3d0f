/*
 * Setup steps for the editor's panels: placing a control in a group, preparing an editable text
 * box and tying a listener to a hidden parameter.
 */
#include "editor/sections/SectionFnc.h"

#include "editor/GuiConstants.h"
#include "editor/ZDMalvarinGui.h"
#include "editor/ZdmHPGuiMgr.h"

#include "mppi/hp/HPCmd.h"
#include "mppi/hp/HPListenerBase.h"
#include "pengui/geom/Rect.h"
#include "pengui/menu/TextBox.h"
#include "pengui/win/CtrlGroupItem.h"

void place_ctrl(pengui::CtrlGroupItem& cgi, pengui::ControlInterface& ctrl, int x, int y)
{
    // The position is set before the control joins, because a group places its members when it is
    // placed itself.
    ctrl.set_rel_coord(pengui::Coord2D(x, y));
    cgi.push_back(ctrl);
}

void init_section_tb(ZDMalvarinGui& gui, pengui::TextBox& tb, int w, int h, const char* legend_0)
{
    // Without the default font the box keeps the one it has.
    if (const pengui::FontInterface* font_ptr = gui.get_font(GuiConstants::DEFAULT_FONT))
    {
        tb.set_font(*font_ptr);
    }
    tb.set_text_hot_point(pengui::Coord2D(0, 0));
    tb.set_editable_flag(true);
    tb.set_frame_size(pengui::Coord2D(w, h));
    tb.set_justification(pengui::TextFrame::Justification_CENTER);
    tb.set_font_color(long(GuiConstants::DEFAULT_FONT_COLOR));
    tb.set_legend(legend_0);
    // The box spans the whole frame, from its own origin to w by h.
    tb.set_box(pengui::Rect(0, 0, w, h));
    tb.set_text("");
}

void bind_hp_listener(ZDMalvarinGui& gui, int index, mppi::HPListenerBase& listener)
{
    ZdmHPGuiMgr& hp_mgr = gui.use_hp_gui_mgr();
    listener.set_meta_list(hp_mgr.use_hp_mcl());
    listener.set_cmd(gui.use_hp_gui_cmd());
    // The same index selects the parameter and its slot in the list set above, so it has to be
    // valid for the hidden-parameter manager.
    listener.associate_param(index, hp_mgr.use_param_ref(index));
}
