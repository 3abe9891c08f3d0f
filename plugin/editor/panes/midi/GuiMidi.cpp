/*
 * Builds the MIDI-mapping pane: a preset selector, two selection controls and, for each
 * MIDI-controllable parameter, a group of source, sens and curve controls. init must run first,
 * since it stores the editor, binds the listeners and fills _group_map; build then styles and
 * places the fixed controls and selects the group with the lowest index. The create_cmd methods
 * look a parameter up in that map and wrap its group in a command panel. CmdSource offers them
 * through an interface, so the parameter set-up need not know this pane.
 */
#include "editor/panes/midi/GuiMidi.h"

#include "editor/ZDMalvarinGui.h"
#include "editor/ZdmGuiCtrlSetup.h"
#include "editor/ZdmGuiLayout.h"
#include "editor/ZdmHPGuiMgr.h"
#include "editor/panes/midi/MPCCurveCtrlListener.h"
#include "editor/panes/midi/MPCSensCtrlListener.h"
#include "editor/panes/midi/MPCSrcCtrlListener.h"
#include "engine/ZDMalvarinDsp.h"
#include "engine/ZdmMPCPresetConf.h"

#include "mppi/gui/listen/MCParamTbListener.h"
#include "mppi/gui/learn/ParamMidiCmdMain.h"
#include "mppi/gui/learn/ParamMidiCmdMod.h"
#include "mppi/hp/HPCmd.h"
#include "mppi/hp/HPLayout.h"
#include "mppi/hp/HPMetaControl.h"
#include "pengui/ctrl/pot/Fader.h"
#include "pengui/ctrl/pot/Spin.h"
#include "pengui/geom/Coord2D.h"
#include "pengui/geom/Rect.h"
#include "pengui/pic/PicLayer.h"

#include <stdexcept>
#include <string>
#include <typeinfo>

namespace
{

// Numbers the preset both among the manager's parameters and in the meta-control list.
constexpr int PRESET_INDEX = mppi::hp::MPC_PRESET_NBR;
constexpr int EDIT_CGI     = 5;  // the layout's group that hosts the edit panel and this pane

// The control's listener becomes bound to the preset number.
void bind_to_param(pengui::ControlInterface& ctrl, mppi::HPListenerBase& listener,
                   mppi::HPMetaControlList& mcl, mppi::HPGuiCmd& cmd,
                   mppi::NormalizedParamInterface& param)
{
    // The link goes both ways, and the parameter is associated last, when the listener has its
    // control, list and command.
    ctrl.set_listener(&listener);
    listener.set_ci(ctrl);
    listener.set_meta_list(mcl);
    listener.set_cmd(cmd);
    listener.associate_param(PRESET_INDEX, param);
}

}  // namespace

GuiMidi::GuiMidi()
    : _preset_listener(ZdmMPCPresetConf::use_preset_conf()),
      _sel_listener(MPCSelListener::Type_CONNECTED), _sel_mode_listener(_sel_mode)
{
}

ZDMalvarinGui& GuiMidi::use_gui_checked(const char* op_0) const
{
    // The editor is set by init, so an operation called earlier ends in the exception, with op_0
    // naming it.
    ZDMalvarinGui* gui_ptr = use_gui();
    if (gui_ptr == nullptr)
    {
        throw std::runtime_error(std::string(op_0) + "() : The pane has no editor.");
    }
    return *gui_ptr;
}

int GuiMidi::init(ZDMalvarinGui& gui)
{
    // Stored first, because init_mcl reaches the editor through use_gui_checked.
    set_gui(gui);
    ZdmHPGuiMgr&             hp_mgr = gui.use_hp_gui_mgr();
    mppi::HPMetaControlList& mcl    = hp_mgr.use_hp_mcl();
    mppi::HPGuiCmd&          cmd    = gui.use_hp_gui_cmd();
    // A null pointer can't be dereferenced for the cast below, so it is reported with the same
    // exception type that a DSP of another class causes there.
    if (gui.get_dsp() == nullptr) { throw std::bad_cast(); }
    ZDMalvarinDsp& dsp = dynamic_cast<ZDMalvarinDsp&>(*gui.get_dsp());

    // All the groups are given this one master, so its links are completed before the loop hands
    // it out.
    _master_mgr.set_cmd_ptr(&cmd);
    _master_mgr.set_dsp_ptr(&dsp);
    _master_mgr.set_mcl_ptr(&mcl);
    _master_mgr.set_mgr_ptr(&hp_mgr);

    mppi::NormalizedParamInterface& preset_param = hp_mgr.use_param_ref(PRESET_INDEX);

    bind_to_param(_preset_ctrl, _preset_listener, mcl, cmd, preset_param);
    _preset_listener.set_display(_preset_tb);
    _preset_listener.build_menu();
    mcl[PRESET_INDEX].connect(_preset_ctrl, _preset_listener);

    // The box is bound to the same preset parameter, but only the control is connected to the
    // meta-control; the box gets a link to the control's listener instead.
    bind_to_param(_preset_tb, _preset_tb_listener, mcl, cmd, preset_param);
    _preset_tb_listener.set_ctrl_listener(_preset_listener);

    mppi::MPCMgrInterface& mpc_mgr = dsp.use_mpc_mgr();
    _sel_listener.set_ci(_sel_used_ctrl);
    _sel_listener.init(mpc_mgr, _master_mgr);
    _sel_used_ctrl.set_listener(&_sel_listener);

    _sel_mode._mode = 0;
    _sel_mode_ctrl.push_back_listener(&_sel_mode_listener);
    _sel_mode_listener.set_ci(_sel_mode_ctrl);

    const int nbr_params = mpc_mgr.get_nbr_params();
    const int nbr_midi   = mpc_mgr.get_nbr_midi_params();
    int       nbr_made   = 0;
    // Ends as soon as the announced number of MIDI parameters is found. If 3, 7 and 12 are the
    // only ones among 100 parameters, nothing after 12 is looked at; the first condition ends the
    // loop if fewer turn up.
    for (int index = 0; index < nbr_params && nbr_made < nbr_midi; ++index)
    {
        if (!mpc_mgr.is_param_midi(index)) { continue; }
        basic::SharedPtr<mppi::MCGroupMgr> group_sptr(new mppi::MCGroupMgr);
        // A key already present keeps its first group.
        const auto it = _group_map.emplace(index, group_sptr).first;
        // Uses the stored group rather than group_sptr: on a repeated init the existing group is
        // set up with new controls, and the unused one is dropped at the end of the pass.
        init_mcl(index, *it->second);
        ++nbr_made;
    }
    return 0;
}

// Creates, styles and places the controls of one parameter, then hands them to its group. Unlike
// build, it pushes nothing into the layout itself; the group receives the layout's group through
// set_cgi_ptr.
void GuiMidi::init_mcl(int index, mppi::MCGroupMgr& group)
{
    ZDMalvarinGui&   gui   = use_gui_checked("GuiMidi::init_mcl");
    ZdmGuiCtrlSetup& setup = gui.use_ctrl_setup();

    // Each parameter has three settings, whose own indices are derived from the parameter's index.
    const int src_index   = mppi::hp::mpc_src(index);
    const int sens_index  = mppi::hp::mpc_sens(index);
    const int curve_index = mppi::hp::mpc_curve(index);

    basic::SharedPtr<pengui::TextBox>      name_tb(new pengui::TextBox);
    basic::SharedPtr<pengui::PushButton>   src_ctrl(new pengui::PushButton);
    basic::SharedPtr<pengui::Spin>         curve_ctrl(new pengui::Spin);
    basic::SharedPtr<pengui::Fader>        sens_ctrl(new pengui::Fader);
    basic::SharedPtr<mppi::MCListenerBase> src_listener(new MPCSrcCtrlListener);
    basic::SharedPtr<mppi::MCListenerBase> curve_listener(new MPCCurveCtrlListener);
    basic::SharedPtr<mppi::MCListenerBase> sens_listener(new MPCSensCtrlListener);
    basic::SharedPtr<pengui::TextBox>      src_tb(new pengui::TextBox);
    basic::SharedPtr<pengui::TextBox>      sens_tb(new pengui::TextBox);
    basic::SharedPtr<pengui::PicLayer>     curve_disp(new pengui::PicLayer);

    setup.setup_pb_106(*src_ctrl);
    // The coordinates are the same for every group, so the groups share one area of the pane and
    // selection decides which one is seen.
    src_ctrl->set_rel_coord(pengui::Coord2D(SRC_CTRL_X, SRC_CTRL_Y));
    setup.setup_sp_07(*curve_ctrl);
    // Both quick steps get the same value, so the two faster ways of turning the spin advance
    // equally.
    curve_ctrl->set_quick_step(CURVE_STEP);
    curve_ctrl->set_very_quick_step(CURVE_STEP);
    curve_ctrl->set_rel_coord(pengui::Coord2D(CURVE_CTRL_X, CURVE_CTRL_Y));
    setup.setup_fd_32(*sens_ctrl);
    sens_ctrl->set_rel_coord(pengui::Coord2D(SENS_CTRL_X, SENS_CTRL_Y));
    init_tb(*src_tb, SRC_TB_W, SRC_TB_H, false);
    // init_tb sets the size and the look but no position, so each call is followed by one that
    // places the box.
    src_tb->set_rel_coord(pengui::Coord2D(SRC_TB_X, SRC_TB_Y));
    // The sens value is the only one of the three texts that can be edited.
    init_tb(*sens_tb, SENS_TB_W, SENS_TB_H, true);
    sens_tb->set_rel_coord(pengui::Coord2D(SENS_TB_X, SENS_TB_Y));
    init_tb(*name_tb, NAME_TB_W, NAME_TB_H, false);
    name_tb->set_rel_coord(pengui::Coord2D(NAME_TB_X, NAME_TB_Y));
    setup.setup_pl_03(*curve_disp);
    curve_disp->set_rel_coord(pengui::Coord2D(CURVE_DISP_X, CURVE_DISP_Y));

    // Two listeners suffice for three displays, because the curve is shown by a picture layer and
    // not by a text box.
    basic::SharedPtr<mppi::MCListenerBase> src_tb_listener(new mppi::MCParamTbListener);
    basic::SharedPtr<mppi::MCListenerBase> sens_tb_listener(new mppi::MCParamTbListener);

    group.set_master_mgr_ptr(_master_mgr);
    group.set_main_index(index);
    group.set_index(mppi::MCGroupMgr::SRC, src_index);
    group.set_index(mppi::MCGroupMgr::SENS, sens_index);
    group.set_index(mppi::MCGroupMgr::CURVE, curve_index);
    group.set_ctrl(mppi::MCGroupMgr::SRC, src_ctrl);
    group.set_ctrl(mppi::MCGroupMgr::SENS, sens_ctrl);
    group.set_ctrl(mppi::MCGroupMgr::CURVE, curve_ctrl);
    group.set_disp_ctrl(mppi::MCGroupMgr::SRC, src_tb);
    group.set_disp_ctrl(mppi::MCGroupMgr::SENS, sens_tb);
    group.set_disp_ctrl(mppi::MCGroupMgr::CURVE, curve_disp);
    group.set_ctrl_listener(mppi::MCGroupMgr::SRC, src_listener);
    group.set_ctrl_listener(mppi::MCGroupMgr::SENS, sens_listener);
    group.set_ctrl_listener(mppi::MCGroupMgr::CURVE, curve_listener);
    group.set_disp_listener(mppi::MCGroupMgr::SRC, src_tb_listener);
    group.set_disp_listener(mppi::MCGroupMgr::SENS, sens_tb_listener);
    group.set_cgi_ptr(&gui.use_gui_layout().use_cgi(EDIT_CGI));
    group.set_main_param_name_tb(name_tb);
    // Last, when the group has its master, indices, controls and listeners to bind to the
    // parameters.
    group.associate_param();
}

// Common look of the pane's text boxes, for the groups and for the preset box. It needs the
// editor, so init must have stored it.
void GuiMidi::init_tb(pengui::TextBox& tb, int w, int h, bool editable_flag)
{
    const ZDMalvarinGui& gui = use_gui_checked("GuiMidi::init_tb");
    // The font table is not range-checked by its reader.
    if (gui.get_nbr_font() < 2 || gui.get_font(1) == nullptr)
    {
        throw std::runtime_error("GuiMidi::init_tb() : The editor's font 1 is not loaded.");
    }
    tb.set_font(*gui.get_font(1));
    tb.set_text_hot_point(pengui::Coord2D(0, 0));
    tb.set_editable_flag(editable_flag);
    tb.set_frame_size(pengui::Coord2D(w, h));
    tb.set_justification(pengui::TextFrame::Justification_LEFT);
    tb.set_font_color(TB_COLOR);
    tb.set_legend("a browser pane tb :");
    // The hit box is relative to the text box itself, so it starts at 0, 0 and covers the whole
    // frame wherever the box is placed.
    tb.set_box(pengui::Rect(0, 0, w, h));
    tb.set_text("");
}

int GuiMidi::build()
{
    // The controls below already have their listeners from init; this step gives them their look
    // and place.
    ZDMalvarinGui&         gui   = use_gui_checked("GuiMidi::build");
    ZdmGuiCtrlSetup&       setup = gui.use_ctrl_setup();
    pengui::CtrlGroupItem& cgi   = gui.use_gui_layout().use_cgi(EDIT_CGI);

    setup.setup_pb_106(_preset_ctrl);
    _preset_ctrl.set_rel_coord(pengui::Coord2D(PRESET_CTRL_X, PRESET_CTRL_Y));
    cgi.push_back(_preset_ctrl);
    setup.setup_pb_106(_sel_used_ctrl);
    _sel_used_ctrl.set_rel_coord(pengui::Coord2D(SEL_USED_CTRL_X, SEL_USED_CTRL_Y));
    cgi.push_back(_sel_used_ctrl);
    setup.setup_ff_04(_sel_mode_ctrl);
    _sel_mode_ctrl.set_rel_coord(pengui::Coord2D(SEL_MODE_CTRL_X, SEL_MODE_CTRL_Y));
    cgi.push_back(_sel_mode_ctrl);
    // Not editable, as the preset is chosen from the menu that init builds on the control's
    // listener.
    init_tb(_preset_tb, PRESET_TB_W, PRESET_TB_H, false);
    _preset_tb.set_rel_coord(pengui::Coord2D(PRESET_TB_X, PRESET_TB_Y));
    cgi.push_back(_preset_tb);

    // No group when the DSP part has no MIDI-controllable parameter.
    if (!_group_map.empty()) { _group_map.begin()->second->select(); }
    return 0;
}

mppi::MCGroupMgr* GuiMidi::find_group(int index) const
{
    // A parameter that can't be controlled by MIDI has no entry and gives null. The map keeps
    // ownership of a group that is found.
    const auto it = _group_map.find(index);
    return (it == _group_map.end()) ? nullptr : it->second.get();
}

basic::SharedPtr<mppi::ParamMidiCmdMain> GuiMidi::create_cmd_for_main_param(int index)
{
    mppi::MCGroupMgr* group_ptr = find_group(index);
    // An empty pointer tells the caller that this parameter has no MIDI panel; it is not treated
    // as an error.
    if (group_ptr == nullptr) { return {}; }
    basic::SharedPtr<mppi::ParamMidiCmdMain> cmd_sptr(new mppi::ParamMidiCmdMain);
    // The command is given the group kept in the map, so no second set of controls is made for it.
    cmd_sptr->init(*group_ptr);
    return cmd_sptr;
}

basic::SharedPtr<mppi::ParamMidiCmdMod> GuiMidi::create_cmd_for_mod_param(int index)
{
    mppi::MCGroupMgr* group_ptr = find_group(index);
    if (group_ptr == nullptr) { return {}; }
    basic::SharedPtr<mppi::ParamMidiCmdMod> cmd_sptr(new mppi::ParamMidiCmdMod);
    // Also takes the pane's selection mode, which the command of a main parameter does without.
    cmd_sptr->init(*group_ptr, _sel_mode);
    return cmd_sptr;
}

basic::SharedPtr<mppi::NumParamMgrInterface2>
GuiMidi::CmdSource::create_cmd_for_main_param(int index)
{
    // Converts the concrete command to the interface type; an empty pointer stays empty.
    return _midi.create_cmd_for_main_param(index);
}

basic::SharedPtr<mppi::NumParamMgrInterface2>
GuiMidi::CmdSource::create_cmd_for_mod_param(int index)
{
    // The index is the sub-parameter's own, such as 22 for the amp_index of main parameter 20, and
    // not that of the main parameter.
    return _midi.create_cmd_for_mod_param(index);
}
