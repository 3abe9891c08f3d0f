/*
 * Runs one oscillator strip: its tuning, sync, link and gain controls, its sample name and its
 * sample status picture. init binds the controls through the table from ctrl_refs, and build then
 * styles and places them, attaches the side managers and fills the pane group. The expert controls
 * join or leave that group in refresh_expert_controls, which build and set_ui_level_expert both
 * call. Sample status and file name arrive separately and change just the picture and the text
 * box.
 */
#include "editor/panes/osc/GuiPaneOscItem.h"

#include "editor/GuiPaneLayout.h"
#include "editor/ZDMalvarinGui.h"
#include "editor/ZdmGuiCtrlSetup.h"
#include "editor/panes/common/PaneCtrlBinder.h"
#include "engine/ZDMalvarinDsp.h"
#include "presets/samples/ZDMalvarinBkg.h"

#include "basic/fnc.h"
#include "sys/FileOp.h"

#include <typeinfo>

namespace
{

// A lookup folder as the folder part of a path has it: without a closing delimiter.
std::string folder_for_compare(std::string dir)
{
    // "/a/b/" becomes "/a/b", the form extract_pathname is expected to give for a file in that
    // folder. One delimiter is removed at most, and the empty test must come first because back()
    // needs a character.
    if (!dir.empty() && sys::FileOp::is_delimiter(dir.back())) { dir.pop_back(); }
    return dir;
}

}  // namespace

int GuiPaneOscItem::init(ZDMalvarinGui& gui, int osc)
{
    // Stored before get_first_index() is called, so that an index depending on the oscillator
    // number comes out right.
    _osc = osc;
    set_gui(gui);
    const int                           p0   = get_first_index();
    const std::array<CtrlRef, NBR_CTRL> refs = ctrl_refs();
    for (int k = 0; k < NBR_CTRL; ++k)
    {
        const CtrlRef& r = refs[size_t(k)];
        // k is the place in the table and r.offset the parameter's distance from the strip's first
        // one. The last argument depends on the place, so the table order matters here.
        pane_ctrl::bind(gui, *r.ctrl_ptr, *r.listener_ptr, *r.mgr_ptr, p0 + r.offset, k < NBR_MOD);
    }
    // Same order as GuiOscCtrlMgr::CtrlOffset, otherwise the mask would fade the wrong knobs.
    _ctrl_mgr.init(_slave_coarse._ctrl, _slave_fine._ctrl, _master_coarse._ctrl, _master_fine._ctrl,
                   _sync_speed._ctrl, _sync_pos._ctrl, _link_pitch._ctrl, _link_speed._ctrl,
                   _auto_gain._ctrl);
    _pbk_mode_mgr.init(_ctrl_mgr);
    _spl_listener.init(gui, SPL_EVENT, osc);
    _spl_name_tb.set_listener(&_spl_listener);
    return 0;
}

int GuiPaneOscItem::build(GuiPaneLayout& layout)
{
    // Kept because refresh_expert_controls needs the group again whenever the user level changes;
    // the layout must outlive such calls. A null pointer there means that build has not run.
    _layout_ptr                  = &layout;
    ZDMalvarinGui&         gui   = *use_gui();
    ZdmGuiCtrlSetup&       setup = gui.use_ctrl_setup();
    const int              p0    = get_first_index();
    pengui::CtrlGroupItem& cgi   = layout.use_cgi(GuiPaneLayout::CgiType_SPARE);

    setup.setup_kn_37(_slave_coarse._ctrl, true);
    _slave_coarse._ctrl.set_height(COARSE_KNOB_HEIGHT);
    // Unlike in the mixer parts, no group is passed to place. Controls join the group further
    // down, which lets the expert ones be left out.
    pane_ctrl::place(gui, _slave_coarse, p0 + Offset_SLAVE_COARSE, OSC_SLAVE_COARSE_CTRL_X,
                     OSC_SLAVE_COARSE_CTRL_Y);
    setup.setup_kn_48(_slave_fine._ctrl);
    pane_ctrl::place(gui, _slave_fine, p0 + Offset_SLAVE_FINE, OSC_SLAVE_FINE_CTRL_X,
                     OSC_SLAVE_FINE_CTRL_Y);
    setup.setup_kn_37(_master_coarse._ctrl, true);
    _master_coarse._ctrl.set_height(COARSE_KNOB_HEIGHT);
    pane_ctrl::place(gui, _master_coarse, p0 + Offset_MASTER_COARSE, OSC_MASTER_COARSE_CTRL_X,
                     OSC_MASTER_COARSE_CTRL_Y);
    setup.setup_kn_48(_master_fine._ctrl);
    pane_ctrl::place(gui, _master_fine, p0 + Offset_MASTER_FINE, OSC_MASTER_FINE_CTRL_X,
                     OSC_MASTER_FINE_CTRL_Y);
    setup.setup_kn_37(_sync_speed._ctrl, true);
    pane_ctrl::place(gui, _sync_speed, p0 + Offset_SYNC_SPEED, OSC_SYNC_SPEED_CTRL_X,
                     OSC_SYNC_SPEED_CTRL_Y);
    setup.setup_kn_37(_sync_pos._ctrl, true);
    pane_ctrl::place(gui, _sync_pos, p0 + Offset_SYNC_POS, OSC_SYNC_POS_CTRL_X,
                     OSC_SYNC_POS_CTRL_Y);
    setup.setup_kn_47(_link_pitch._ctrl);
    pane_ctrl::place(gui, _link_pitch, p0 + Offset_LINK_PITCH, OSC_P2PBRT_LNK_CTRL_X,
                     OSC_P2PBRT_LNK_CTRL_Y);
    setup.setup_kn_47(_link_speed._ctrl);
    pane_ctrl::place(gui, _link_speed, p0 + Offset_LINK_SPEED, OSC_P2SPS_LNK_CTRL_X,
                     OSC_P2SPS_LNK_CTRL_Y);
    setup.setup_kn_47(_auto_gain._ctrl);
    pane_ctrl::place(gui, _auto_gain, p0 + Offset_AUTO_GAIN, OSC_AUTO_GAIN_CTRL_X,
                     OSC_AUTO_GAIN_CTRL_Y);
    setup.setup_ff_04(_pbk_mode._ctrl);
    pane_ctrl::place(gui, _pbk_mode, p0 + Offset_PBK_MODE, OSC_PBK_MODE_CTRL_X,
                     OSC_PBK_MODE_CTRL_Y);
    setup.setup_ff_04(_sync_style._ctrl);
    pane_ctrl::place(gui, _sync_style, p0 + Offset_SYNC_STYLE, OSC_SYNC_TYPE_CTRL_X,
                     OSC_SYNC_TYPE_CTRL_Y);
    // The loop setting is joined to its parameter but gets no style, position or place in the
    // group here.
    pane_ctrl::connect(gui, _loop, p0 + Offset_LOOP);

    // One side manager per listener: the playback mode's mirror gives way to the fading.
    const std::pair<mppi::MainParamCtrlListener*, int> rc_arr[] = {
        {&_slave_coarse._listener, Offset_SLAVE_COARSE},
        {&_slave_fine._listener, Offset_SLAVE_FINE},
        {&_master_coarse._listener, Offset_MASTER_COARSE},
        {&_master_fine._listener, Offset_MASTER_FINE},
        {&_sync_speed._listener, Offset_SYNC_SPEED},
        {&_sync_pos._listener, Offset_SYNC_POS},
        {&_link_pitch._listener, Offset_LINK_PITCH},
        {&_link_speed._listener, Offset_LINK_SPEED},
        {&_pbk_mode._listener, Offset_PBK_MODE},
        {&_sync_style._listener, Offset_SYNC_STYLE},
        {&_auto_gain._listener, Offset_AUTO_GAIN},
    };
    for (const auto& [listener_ptr, offset] : rc_arr)
    {
        listener_ptr->set_misc_mgr(_rc_mgr_arr[offset]);
    }
    // Must follow the loop above, which also gives this listener a manager. The other way round,
    // the mirror would win and the sync knobs would no longer fade with the playback mode.
    _pbk_mode._listener.set_misc_mgr(_pbk_mode_mgr);

    // Without a second font the text box keeps the font it already has.
    if (gui.get_nbr_font() > 1 && gui.get_font(1) != nullptr)
    {
        _spl_name_tb.set_font(*gui.get_font(1));
    }
    _spl_name_tb.set_font_color(OSC_SAMPLE_COLOR);
    _spl_name_tb.set_frame_size(pengui::Coord2D(OSC_SAMPLE_FRAME_W, OSC_SAMPLE_FRAME_H));
    _spl_name_tb.set_text_hot_point(pengui::Coord2D(0, 0));
    _spl_name_tb.set_justification(pengui::TextFrame::Justification_LEFT);
    _spl_name_tb.set_editable_flag(false);
    _spl_name_tb.set_text(NO_SAMPLE_0);
    _spl_name_tb.set_box(pengui::Rect(0, 0, OSC_SAMPLE_CTRL_W, OSC_SAMPLE_CTRL_H));
    // Oscillator 0 uses the base position and oscillator 1 lies one offset further; the status
    // picture below is shifted the same way, but on both axes.
    _spl_name_tb.set_rel_coord(
        pengui::Coord2D(OSC_SAMPLE_CTRL_X, OSC_SAMPLE_CTRL_Y + _osc * OSC_SAMPLE_CTRL_OFFSET_Y));
    setup.setup_pl_02(_spl_state_pl);
    _spl_state_pl.set_rel_coord(
        pengui::Coord2D(OSC_SAMPLE_STATE_CTRL_X + _osc * OSC_SAMPLE_STATE_OFFSET_X,
                        OSC_SAMPLE_STATE_CTRL_Y + _osc * OSC_SAMPLE_STATE_OFFSET_Y));

    // These belong to the group at either user level. The expert controls are left to
    // refresh_expert_controls, called next.
    for (pengui::ControlInterface* ctrl_ptr : std::initializer_list<pengui::ControlInterface*>{
             &_slave_coarse._ctrl, &_slave_fine._ctrl, &_master_coarse._ctrl, &_master_fine._ctrl,
             &_spl_state_pl, &_spl_name_tb})
    {
        cgi.push_back(*ctrl_ptr);
    }
    refresh_expert_controls();
    // The list is computed from the master coarse parameter and serves both coarse knobs, so the
    // two parameters need the same range.
    build_coarse_tune_notch_list();
    _slave_coarse._ctrl.set_notch_list(_coarse_notch_list);
    _master_coarse._ctrl.set_notch_list(_coarse_notch_list);
    return 0;
}

// Shared by init, change_time_unit and detach, so a control added here is handled by all three.
// The knobs must stay in front: init and change_time_unit choose the leading entries by count, not
// by type.
std::array<GuiPaneOscItem::CtrlRef, GuiPaneOscItem::NBR_CTRL> GuiPaneOscItem::ctrl_refs() noexcept
{
    return {ref(_slave_coarse, Offset_SLAVE_COARSE),   ref(_slave_fine, Offset_SLAVE_FINE),
            ref(_master_coarse, Offset_MASTER_COARSE), ref(_master_fine, Offset_MASTER_FINE),
            ref(_sync_speed, Offset_SYNC_SPEED),       ref(_sync_pos, Offset_SYNC_POS),
            ref(_link_pitch, Offset_LINK_PITCH),       ref(_link_speed, Offset_LINK_SPEED),
            ref(_auto_gain, Offset_AUTO_GAIN),         ref(_pbk_mode, Offset_PBK_MODE),
            ref(_sync_style, Offset_SYNC_STYLE),       ref(_loop, Offset_LOOP)};
}

// One list serves both removal and insertion, so the group cannot keep a control that the other
// step does not know.
GuiPaneOscItem::ExpertArr GuiPaneOscItem::expert_ctrls() noexcept
{
    return {&_sync_speed._ctrl, &_sync_pos._ctrl, &_link_pitch._ctrl, &_link_speed._ctrl,
            &_auto_gain._ctrl,  &_pbk_mode._ctrl, &_sync_style._ctrl};
}

void GuiPaneOscItem::set_ui_level_expert(bool flag)
{
    _expert_flag = flag;
    refresh_expert_controls();
}

void GuiPaneOscItem::refresh_expert_controls()
{
    // Before build the flag is merely remembered; build calls this method itself and applies it
    // then.
    if (_layout_ptr == nullptr) { return; }
    pengui::CtrlGroupItem& cgi = _layout_ptr->use_cgi(GuiPaneLayout::CgiType_SPARE);
    const ExpertArr        arr = expert_ctrls();
    // Removing first keeps a second call with the same flag from inserting a control twice. On the
    // first call from build the controls are not in the group yet.
    for (pengui::ControlInterface* ctrl_ptr : arr) { cgi.erase(*ctrl_ptr); }
    if (_expert_flag)
    {
        for (pengui::ControlInterface* ctrl_ptr : arr) { cgi.push_back(*ctrl_ptr); }
    }
    // The set of children has changed, so their coordinates are recomputed before the group is
    // redrawn.
    cgi.refresh_child_coord();
    cgi.invalidate();
}

void GuiPaneOscItem::build_coarse_tune_notch_list()
{
    pane_ctrl::build_semitone_notches(*use_gui(), get_first_index() + Offset_MASTER_COARSE,
                                      _coarse_notch_list);
}

void GuiPaneOscItem::change_time_unit(const mppi::TimeUnit& unit)
{
    const std::array<CtrlRef, NBR_CTRL> refs = ctrl_refs();
    // The first NBR_KNOB entries of the table; the switches behind them are skipped.
    for (int k = 0; k < NBR_KNOB; ++k) { refs[size_t(k)].mgr_ptr->change_time_unit(unit); }
}

// The picture has one layer per status, drawn on top of each other. Status 0 makes layer 0 opaque
// and the others transparent; a value outside the range would hide them all.
void GuiPaneOscItem::set_osc_status(SplStatus status)
{
    for (int n = 0; n < NBR_SPL_STATUS; ++n)
    {
        _spl_state_pl.set_alpha(n, (int(status) == n) ? 1.0f : 0.0f);
    }
    _spl_state_pl.refresh_display();
}

void GuiPaneOscItem::set_osc_sample_filename(const char* path_0)
{
    // No path means no sample. This returns before the folder lookup, so it works without a DSP
    // object.
    if (path_0 == nullptr)
    {
        _spl_name_tb.set_text(NO_SAMPLE_0);
        return;
    }
    std::string path = sys::FileOp::conv_path_port_to_sys(path_0);
    // Done before shortening, because a shortened path would no longer match a lookup folder.
    tweak_spl_path_for_display(path);
    const char delim_0[] = {sys::FileOp::FILE_DELIMITER, sys::FileOp::FILE_DELIMITER_ALT, '\0'};
    _spl_name_tb.set_text(
        basic::compact_string_for_display(path, OSC_SAMPLE_NAME_MAX_LEN, delim_0).c_str());
}

void GuiPaneOscItem::tweak_spl_path_for_display(std::string& path) const
{
    const ZDMalvarinGui*      gui_ptr = use_gui();
    const mppi::DspInterface* dsp_ptr = (gui_ptr != nullptr) ? gui_ptr->get_dsp() : nullptr;
    const auto*               bkg_ptr =
        dynamic_cast<const ZDMalvarinBkg*>((dsp_ptr != nullptr) ? dsp_ptr->get_bkg() : nullptr);
    // A missing editor, a missing DSP object and a missing or different background object all end
    // up as null here. The pointer form of dynamic_cast does not throw by itself, hence the
    // explicit exception, which reaches the caller of set_osc_sample_filename.
    if (bkg_ptr == nullptr) { throw std::bad_cast(); }
    const std::string folder = sys::FileOp::extract_pathname(path);
    const std::string file   = sys::FileOp::extract_filename(path);
    // The first matching folder wins, so if two lookups name the same folder, the preset one comes
    // before the factory one and that before the user one. A path matching none of them is left as
    // it is.
    for (int k :
         {int(ZDMalvarinBkg::PresetDirLookup_PRESET), int(ZDMalvarinBkg::PresetDirLookup_FACTORY),
          int(ZDMalvarinBkg::PresetDirLookup_USER)})
    {
        const std::string dir = folder_for_compare(bkg_ptr->get_lookup_sample_dir(k));
        if (!sys::FileOp::compare_pathname(folder, dir)) { continue; }
        // A factory sample kick.wav is shown as just kick.wav, while one from the preset or user
        // folder gets that folder's display name and a delimiter in front.
        switch (k)
        {
        case ZDMalvarinBkg::PresetDirLookup_PRESET:
            path = std::string(PRESET_DIR_0) + sys::FileOp::FILE_DELIMITER + file;
            break;
        case ZDMalvarinBkg::PresetDirLookup_FACTORY: path = file; break;
        default: path = std::string(USER_DEF_DIR_0) + sys::FileOp::FILE_DELIMITER + file; break;
        }
        return;
    }
}

void GuiPaneOscItem::detach()
{
    ZDMalvarinGui* gui_ptr = use_gui();
    const int      p0      = get_first_index();
    // Uses the same table and offsets as init, so the parameters released are those that were
    // bound, including that of the loop setting.
    for (const CtrlRef& r : ctrl_refs())
    {
        pane_ctrl::detach(gui_ptr, *r.ctrl_ptr, *r.mgr_ptr, p0 + r.offset);
    }
    // The status picture and the name box have no parameter to release; they just leave the group.
    pane_ctrl::leave_group(_spl_state_pl);
    pane_ctrl::leave_group(_spl_name_tb);
}
