/*
 * Ties the noise controls to their parameters and puts them in the layout's spare group. init must
 * come first, since it stores the editor that build uses without a test. The class has no
 * destructor of its own that detaches, so the owner has to call detach while the editor still
 * lives.
 */
#include "editor/panes/mix/GuiPaneMixNoise.h"

#include "editor/GuiPaneLayout.h"
#include "editor/ZDMalvarinGui.h"
#include "editor/ZdmGuiCtrlSetup.h"
#include "editor/panes/common/PaneCtrlBinder.h"

int GuiPaneMixNoise::init(ZDMalvarinGui& gui)
{
    set_gui(gui);
    // The same index constants serve bind, place and detach; a control given a different index in
    // one of them would no longer refer to the same parameter throughout.
    pane_ctrl::bind(gui, _gain, GAIN_INDEX, true);
    pane_ctrl::bind(gui, _color, COLOR_INDEX, true);
    pane_ctrl::bind(gui, _bal, BAL_INDEX, true);
    pane_ctrl::bind(gui, _stereo, STEREO_INDEX, false);
    return 0;
}

int GuiPaneMixNoise::build(GuiPaneLayout& layout)
{
    ZDMalvarinGui&         gui   = *use_gui();
    ZdmGuiCtrlSetup&       setup = gui.use_ctrl_setup();
    pengui::CtrlGroupItem& cgi   = layout.use_cgi(GuiPaneLayout::CgiType_SPARE);
    // Each control type has its own setup call, so exchanging a control for another kind means
    // changing this call along with the bundle type.
    setup.setup_kn_37(_gain._ctrl, true);
    setup.setup_kn_47(_color._ctrl);
    setup.setup_fd_33(_bal._ctrl);
    setup.setup_ff_04(_stereo._ctrl);
    pane_ctrl::place(gui, _gain, GAIN_INDEX, GAIN_X, GAIN_Y, cgi);
    pane_ctrl::place(gui, _color, COLOR_INDEX, COLOR_X, COLOR_Y, cgi);
    pane_ctrl::place(gui, _bal, BAL_INDEX, BAL_X, BAL_Y, cgi);
    pane_ctrl::place(gui, _stereo, STEREO_INDEX, STEREO_X, STEREO_Y, cgi);
    return 0;
}

void GuiPaneMixNoise::detach()
{
    ZDMalvarinGui* gui_ptr = use_gui();
    pane_ctrl::detach(gui_ptr, _gain, GAIN_INDEX);
    pane_ctrl::detach(gui_ptr, _color, COLOR_INDEX);
    pane_ctrl::detach(gui_ptr, _bal, BAL_INDEX);
    pane_ctrl::detach(gui_ptr, _stereo, STEREO_INDEX);
}
