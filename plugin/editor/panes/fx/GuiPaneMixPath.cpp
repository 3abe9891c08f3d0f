/*
 * Turns three on/off flags into one routing number and shows it as the position of a disabled
 * switch. init() binds the flags to consecutive parameters, and build() places them with the
 * picture. notify_band_path_changed() then reads the flags back from the DSP side, not from the
 * controls, and redraws only when the number differs from the one last shown.
 */
#include "editor/panes/fx/GuiPaneMixPath.h"

#include "editor/GuiPaneLayout.h"
#include "editor/ZDMalvarinGui.h"
#include "editor/ZdmGuiCtrlSetup.h"

#include "mppi/core/iface/DspInterface.h"
#include "mppi/param/NormalizedParamInterface.h"

int GuiPaneMixPath::init(ZDMalvarinGui& gui)
{
    set_gui(gui);
    for (int k = 0; k < NBR_FLAGS; ++k) { _ser_arr[size_t(k)].bind(gui, FIRST_PARAM + k, false); }
    for (BandPathMgr& mgr : _path_mgr_arr) { mgr.init(gui); }
    return 0;
}

// Each flag counts as off below 0.5, and the weights 2, 4 and 1 do not follow the parameter order.
// All on gives 0 and all off gives 7; with only ser_12 off the result is 4.
int GuiPaneMixPath::compute_routing(double ser_global, double ser_12, double ser_34) noexcept
{
    return 2 * int(ser_global < 0.5) + 4 * int(ser_12 < 0.5) + int(ser_34 < 0.5);
}

void GuiPaneMixPath::notify_band_path_changed()
{
    ZDMalvarinGui* gui_ptr = use_gui();
    if (gui_ptr == nullptr || gui_ptr->get_dsp() == nullptr) { return; }
    const mppi::DspInterface& dsp = *gui_ptr->get_dsp();
    const int routing             = compute_routing(dsp.get_param_ref(FIRST_PARAM).get_val_nat(),
                                                    dsp.get_param_ref(FIRST_PARAM + 1).get_val_nat(),
                                                    dsp.get_param_ref(FIRST_PARAM + 2).get_val_nat());
    if (routing == _shown_routing) { return; }
    // The switch takes a value from 0 to 1, so code 4 becomes 4/7, about 0.571. The cast keeps
    // this from being an integer division, which would give 0 for every code below 7.
    _path.set_val_auto(double(routing) / (NBR_ROUTINGS - 1), FLAG_DISPLAY);
    // Before build() and after detach() there is no layout, so the value is set without a group
    // redraw.
    if (_layout_ptr != nullptr)
    {
        _layout_ptr->use_cgi(GuiPaneLayout::CgiType_SPARE).invalidate_all();
    }
    _shown_routing = routing;
}

int GuiPaneMixPath::build(GuiPaneLayout& layout)
{
    _layout_ptr                               = &layout;
    ZDMalvarinGui&         gui                = *use_gui();
    ZdmGuiCtrlSetup&       setup              = gui.use_ctrl_setup();
    pengui::CtrlGroupItem& group              = layout.use_cgi(GuiPaneLayout::CgiType_SPARE);
    // Same order as the parameters from FIRST_PARAM on, since index k picks both the flag and its
    // position.
    const pengui::Coord2D  pos_arr[NBR_FLAGS] = {{SER_GLOBAL_CTRL_X, SER_GLOBAL_CTRL_Y},
                                                 {SER_12_CTRL_X, SER_12_CTRL_Y},
                                                 {SER_34_CTRL_X, SER_34_CTRL_Y}};
    for (int k = 0; k < NBR_FLAGS; ++k)
    {
        PaneParamCtrl<pengui::FlipFlop>& ser = _ser_arr[size_t(k)];
        setup.setup_ff_04(ser.use_ctrl());
        ser.place(gui, pos_arr[k].x, pos_arr[k].y, group);
    }
    // A display only: no parameter, no listener, not operable.
    setup.setup_sw_38(_path);
    _path.set_rel_coord(pengui::Coord2D(PATH_CTRL_X, PATH_CTRL_Y));
    _path.disable();
    group.push_back(_path);
    for (int k = 0; k < NBR_FLAGS; ++k)
    {
        _ser_arr[size_t(k)].use_listener().set_misc_mgr(_path_mgr_arr[size_t(k)]);
    }
    return 0;
}

void GuiPaneMixPath::detach()
{
    ZDMalvarinGui* gui_ptr = use_gui();
    if (gui_ptr == nullptr) { return; }
    for (PaneParamCtrl<pengui::FlipFlop>& ser : _ser_arr) { ser.detach(gui_ptr); }
    pane_ctrl::leave_group(_path);
    // Dropped so that a later notification cannot reach a layout that may be gone.
    _layout_ptr = nullptr;
}

GuiPaneMixPath::~GuiPaneMixPath() { detach(); }
