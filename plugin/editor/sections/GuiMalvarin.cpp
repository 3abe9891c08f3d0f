/*
 * Connects the Malvarin knobs, value boxes and menu entries to their hidden parameters, then lays
 * them out. init() does the wiring and assembles the menu; build() styles and places the controls,
 * computes the notches and refreshes every display, so it has to come second. Sensitivity and
 * channel have no knob and go through empty controls instead, while density talks to the DSP part
 * directly.
 */
#include "editor/sections/GuiMalvarin.h"

#include "editor/ZDMalvarinGui.h"
#include "editor/ZdmGuiCtrlSetup.h"
#include "editor/ZdmGuiLayout.h"
#include "editor/ZdmHPGuiMgr.h"
#include "editor/sections/SectionFnc.h"
#include "engine/ZDMalvarinDsp.h"

#include "mppi/gui/notch/TimeNotchTables.h"
#include "mppi/hp/HPLayout.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/geom/Rect.h"
#include "pengui/win/CtrlGroupItem.h"

#include <typeinfo>

namespace
{

constexpr int  CGI_MALVARIN = 3;  // the layout's control-group item of this section
constexpr char TB_LEGEND[]  = "a browser pane tb :";

}  // namespace

GuiMalvarin::GuiMalvarin()
    : _time_listener(mppi::TimeNotchTables::_morph_time_notch_list, NBR_TIME_NOTCHES)
{
}

int GuiMalvarin::init(ZDMalvarinGui& gui)
{
    set_gui(gui);
    connect_param(mppi::hp::MALV_MODE, _mode._ctrl, _mode._mgr, _mode._listener, _mode_tb,
                  _mode_tb_listener, nullptr);
    // Mode and offset pass no unit box; only the morph time has one, as its unit can change.
    connect_param(mppi::hp::MALV_OFFSET, _offset._ctrl, _offset._mgr, _offset._listener, _offset_tb,
                  _offset_tb_listener, nullptr);
    connect_param(mppi::hp::MALV_TIME, _time_knob, _time_mgr, _time_listener, _time_tb,
                  _time_tb_listener, &_time_unit_tb);
    _mode._index   = mppi::hp::MALV_MODE;
    _offset._index = mppi::hp::MALV_OFFSET;

    _chn_listener.init();
    connect_menu_param(mppi::hp::MALV_MIDI_CH, _chn_carrier, _chn_listener);
    _sens_listener.init();
    connect_menu_param(mppi::hp::MALV_SENSIT, _sens_carrier, _sens_listener);

    if (gui.get_dsp() == nullptr) { throw std::bad_cast(); }
    ZDMalvarinDsp& dsp = dynamic_cast<ZDMalvarinDsp&>(*gui.get_dsp());
    _dens_mgr.init(dsp, DENS_MIN, DENS_MAX);

    // Emptied first, so that a repeated init() does not list the three submenus twice.
    _menu.clear();
    _menu.set_label(MENU_LABEL_0);
    _menu.push_back(_sens_listener.use_menu_list());
    _menu.push_back(_dens_mgr.use_menu_list());
    _menu.push_back(_chn_listener.use_menu_list());
    return 0;
}

void GuiMalvarin::bind_listener(int index, mppi::HPListenerBase& listener)
{
    bind_hp_listener(*use_gui(), index, listener);
}

void GuiMalvarin::connect_param(int index, pengui::Knob& knob, mppi::MalvarinParamMgr& mgr,
                                mppi::MalvarinListenerCtrl& ctrl_listener, pengui::TextBox& tb_val,
                                mppi::MalvarinListenerTb& tb_listener, pengui::TextBox* tb_unit_ptr)
{
    // The manager is told of both listeners and both listeners of the manager, which lets the knob
    // and the value box of one parameter stay linked. The two listeners are bound to the same
    // parameter index.
    mgr.set_ctrl_listener(&ctrl_listener);
    mgr.set_tb_val_listener(&tb_listener);
    mgr.set_tb_val(&tb_val);
    if (tb_unit_ptr != nullptr) { mgr.set_tb_unit(tb_unit_ptr); }

    bind_listener(index, ctrl_listener);
    ctrl_listener.set_param_mgr(mgr);
    bind_listener(index, tb_listener);
    tb_listener.set_param_mgr(mgr);
    tb_listener.set_ci(tb_val);
    tb_val.set_listener(&tb_listener);

    // The knob and its listener go into the list entry of the same index, so a wrong index here
    // would attach the knob to another parameter.
    use_gui()->use_hp_gui_mgr().use_hp_mcl()[index].connect(knob, ctrl_listener);
}

void GuiMalvarin::connect_menu_param(int index, pengui::EmptyCtrl& carrier,
                                     mppi::HPListenerBase& listener)
{
    bind_listener(index, listener);
    // The meta-control entry is connected to a control like any other, so a parameter edited only
    // from the menu supplies an empty one.
    use_gui()->use_hp_gui_mgr().use_hp_mcl()[index].connect(carrier, listener);
}

int GuiMalvarin::build()
{
    ZDMalvarinGui&   gui   = *use_gui();
    ZdmGuiCtrlSetup& setup = gui.use_ctrl_setup();
    setup.setup_kn_01f(_mode._ctrl);
    setup.setup_kn_47b(_offset._ctrl);
    setup.setup_kn_47b(_time_knob);

    pengui::CtrlGroupItem& cgi = gui.use_gui_layout().use_cgi(CGI_MALVARIN);
    // The carriers have nothing to draw, yet they join the group below like the knobs, with a box
    // of a single pixel at the group's origin.
    _chn_carrier.set_box(pengui::Rect(0, 0, 1, 1));
    _sens_carrier.set_box(pengui::Rect(0, 0, 1, 1));
    place_ctrl(cgi, _mode._ctrl, TYPE_CTRL_X, TYPE_CTRL_Y);
    place_ctrl(cgi, _offset._ctrl, OFFSET_CTRL_X, OFFSET_CTRL_Y);
    place_ctrl(cgi, _chn_carrier, 0, 0);
    place_ctrl(cgi, _sens_carrier, 0, 0);
    place_ctrl(cgi, _time_knob, TIME_CTRL_X, TIME_CTRL_Y);
    place_ctrl(cgi, _mode_tb, TYPE_TB_X, TYPE_TB_Y);
    place_ctrl(cgi, _offset_tb, OFFSET_TB_X, OFFSET_TB_Y);
    place_ctrl(cgi, _time_tb, TIME_TB_X, TIME_TB_Y);
    place_ctrl(cgi, _time_unit_tb, TIME_UNIT_TB_X, TIME_UNIT_TB_Y);

    init_tb(_mode_tb, TYPE_TB_W, TYPE_TB_H);
    init_tb(_offset_tb, OFFSET_TB_W, OFFSET_TB_H);
    init_tb(_time_tb, TIME_TB_W, TIME_TB_H);
    init_tb(_time_unit_tb, TIME_UNIT_TB_W, TIME_UNIT_TB_H);
    // The unit is for display only, unlike the other boxes, whose text goes to a listener.
    _time_unit_tb.set_editable_flag(false);

    // Notches are set before the first display updates below.
    build_notch_lists();

    _mode._listener.update_display();
    _offset._listener.update_display();
    _time_listener.update_display();
    _chn_listener.update_display();
    _sens_listener.update_display();
    _dens_mgr.update_display();
    // The unit box and the beat notches follow the unit from the start, not from its first
    // change.
    change_time_unit(gui.get_time_unit());
    return 0;
}

void GuiMalvarin::init_tb(pengui::TextBox& tb, int w, int h)
{
    init_section_tb(*use_gui(), tb, w, h, TB_LEGEND);
}

void GuiMalvarin::build_notch_lists()
{
    ZdmHPGuiMgr&                          hp_mgr = use_gui()->use_hp_gui_mgr();
    const mppi::NormalizedParamInterface& mode   = hp_mgr.use_param_ref(mppi::hp::MALV_MODE);
    const mppi::NormalizedParamInterface& offset = hp_mgr.use_param_ref(mppi::hp::MALV_OFFSET);
    _mode_notch_arr.clear();
    // One notch for each of the seven modes, converted by the parameter itself so that the knob
    // stops exactly on the values it stands for.
    for (int m = 0; m <= 6; ++m) { _mode_notch_arr.push_back(mode.normalize_val(m)); }
    _mode._ctrl.set_notch_list(_mode_notch_arr);
    _offset_notch_arr.clear();
    // Eleven notches, starting at -1, the setting without a zone. Entry 0 is therefore offset -1
    // and entry 4 is offset 3.
    for (int o = -1; o <= 9; ++o) { _offset_notch_arr.push_back(offset.normalize_val(o)); }
    _offset._ctrl.set_notch_list(_offset_notch_arr);
}

void GuiMalvarin::change_time_unit(const mppi::TimeUnit& unit)
{
    if (use_gui() == nullptr) { return; }
    _time_listener.change_time_unit(unit);
}
