/*
 * Builds the browser pane and keeps it in step with the interface level and the state of the
 * oscillators' samples. init links the controls to the preset manager's listeners; build, which
 * needs the editor stored by init, then gives them their looks and positions, puts them in the
 * pane's control group and scans the browse folder. The Load button is handled apart from the
 * others, because it is in the group only at the expert level. Without a browser manager the pane
 * is still built, but no folder is scanned.
 */
#include "editor/browser/GuiPaneBrowser.h"

#include "editor/GuiConstants.h"
#include "editor/GuiPaneLayout.h"
#include "editor/ZDMalvarinGui.h"
#include "editor/ZDMalvarinGuiData.h"
#include "editor/ZdmGuiCtrlSetup.h"
#include "editor/browser/BrowserPresetMgr.h"
#include "engine/ZDMalvarinDsp.h"
#include "presets/samples/ZDMalvarinBkg.h"

#include "mppi/core/iface/HostGuiInterface.h"
#include "pengui/win/CtrlGroupItem.h"
#include "sys/FileOp.h"

#include <typeinfo>

namespace
{

// A copy of a table picture with its own hot point.
pengui::Picture pic_with_hot(const ZDMalvarinGui& gui, const char* name_0, int x, int y)
{
    pengui::Picture pic(gui.get_pic(name_0));
    pic.set_hot(pengui::Coord2D(x, y));
    return pic;
}

// The lookup folders are stored as given: one trailing delimiter must not stop a match.
std::string without_trailing_delimiter(std::string dir)
{
    // Removes one delimiter at most: "a/b/" becomes "a/b". The size test keeps a folder made of a
    // single delimiter, such as "/", whole.
    if (dir.size() > 1 && sys::FileOp::is_delimiter(dir.back())) { dir.pop_back(); }
    return dir;
}

}  // namespace

int GuiPaneBrowser::init(ZDMalvarinGui& gui)
{
    set_gui(gui);
    // The pointer form of the cast gives null instead of throwing when there is no browser manager
    // or it is of another class, so later uses test the pointer.
    _browser_mgr_ptr =
        dynamic_cast<BrowserPresetMgr*>(gui.use_data()._preset_mgr.use_browser_mgr());
    if (_browser_mgr_ptr != nullptr)
    {
        // This already scans the root folder and gives the view its tree, before build sets the
        // view's font and size.
        _browser_mgr_ptr->connect_controls(_load_pb, _save_pb, _save_as_pb, _autoscan_pb, _synth_ff,
                                           _sample_ff, _midi_ff, _filter_ff, _tree, _refresh_pb,
                                           _root_tb, ROOT_TB_MAX_LEN, _name_tb, _author_tb,
                                           _notes_tbm);
    }
    // Each listener is bound to its oscillator here and to its light later, in build.
    for (int osc = 0; osc < NBR_OSC; ++osc) { _spl_ctrl_arr[osc]._listener.init(gui, 0, osc); }
    return 0;
}

// Common set-up of the display-only text boxes. Frame and box get the same size and start at the
// box's own origin, so the caller places the box afterwards with set_rel_coord.
void GuiPaneBrowser::init_tb(pengui::TextBox& tb, int w, int h)
{
    tb.set_font(*use_gui()->get_font(GuiConstants::BROWSER_FONT));
    tb.set_text_hot_point(pengui::Coord2D(0, 0));
    tb.set_editable_flag(false);
    tb.set_frame_size(pengui::Coord2D(w, h));
    tb.set_justification(pengui::TextFrame::Justification_LEFT);
    tb.set_font_color(long(GuiConstants::DEFAULT_FONT_COLOR));
    tb.set_legend(TB_LEGEND_0);
    tb.set_box(pengui::Rect(0, 0, w, h));
    tb.set_text("");
}

int GuiPaneBrowser::build(GuiPaneLayout& layout)
{
    // Stored first, because use_group and refresh_expert_controls reach the layout through it
    // further down.
    _layout_ptr            = &layout;
    ZDMalvarinGui&   gui   = *use_gui();
    ZdmGuiCtrlSetup& setup = gui.use_ctrl_setup();
    using C                = pengui::Coord2D;

    setup.setup_pb_145(_load_pb);
    _load_pb.set_rel_coord(C(LOAD_CTRL_X, LOAD_CTRL_Y));
    setup.setup_pb_147(_save_pb);
    _save_pb.set_rel_coord(C(SAVE_CTRL_X, SAVE_CTRL_Y));
    setup.setup_pb_146(_save_as_pb);
    _save_as_pb.set_rel_coord(C(SAVE_AS_CTRL_X, SAVE_AS_CTRL_Y));
    setup.setup_pb_158(_autoscan_pb);
    _autoscan_pb.set_rel_coord(C(AUTOSCAN_CTRL_X, AUTOSCAN_CTRL_Y));
    setup.setup_pb_144(_refresh_pb);
    _refresh_pb.set_rel_coord(C(REFRESH_CTRL_X, REFRESH_CTRL_Y));
    // The four exclusion switches share one look. What sets them apart, the mask, was given to
    // their listeners in connect_controls.
    setup.setup_ff_04(_synth_ff);
    _synth_ff.set_rel_coord(C(SYNTH_FLT_CTRL_X, SYNTH_FLT_CTRL_Y));
    setup.setup_ff_04(_sample_ff);
    _sample_ff.set_rel_coord(C(SAMPLE_FLT_CTRL_X, SAMPLE_FLT_CTRL_Y));
    setup.setup_ff_04(_midi_ff);
    _midi_ff.set_rel_coord(C(MIDI_FLT_CTRL_X, MIDI_FLT_CTRL_Y));
    setup.setup_ff_04(_filter_ff);
    _filter_ff.set_rel_coord(C(FILTER_FLT_CTRL_X, FILTER_FLT_CTRL_Y));

    init_tb(_root_tb, ROOT_TB_W, ROOT_TB_H);
    _root_tb.set_rel_coord(C(ROOT_TB_X, ROOT_TB_Y));
    init_tb(_name_tb, NAME_TB_W, NAME_TB_H);
    _name_tb.set_rel_coord(C(NAME_TB_X, NAME_TB_Y));
    init_tb(_author_tb, AUTHOR_TB_W, AUTHOR_TB_H);
    _author_tb.set_rel_coord(C(AUTHOR_TB_X, AUTHOR_TB_Y));

    _notes_tbm.set_dimension(NOTES_TB_W, NOTES_TB_H);
    _notes_tbm.set_text_attrib(*gui.get_font(GuiConstants::BROWSER_FONT),
                               long(GuiConstants::DEFAULT_FONT_COLOR),
                               pengui::TextFrame::Justification_LEFT);
    _notes_tbm.set_coord(NOTES_TB_X, NOTES_TB_Y);

    pengui::ScrollBar& sb = _tree.use_scrollbar();
    sb.set_direction(pengui::ScrollBar::DIR_V);
    sb.set_arrow_dec_pic_down(pic_with_hot(gui, "sb_01_up_0", -2, 0));
    sb.set_arrow_dec_pic_up(pic_with_hot(gui, "sb_01_up_1", -2, -1));
    // The lower arrow's hot points follow the height of the view. With a BROWSE_VIEW_H of 200 they
    // would be at -190 for the pressed picture and -191 for the released one, one pixel apart like
    // the 0 and -1 of the upper arrow.
    sb.set_arrow_inc_pic_down(pic_with_hot(gui, "sb_01_dwn_0", -2, 10 - BROWSE_VIEW_H));
    sb.set_arrow_inc_pic_up(pic_with_hot(gui, "sb_01_dwn_1", -2, 9 - BROWSE_VIEW_H));
    sb.set_slider_pic(gui.get_pic("sb_01_hnd_0"));
    sb.set_pix_len(BROWSE_VIEW_H - 18);
    sb.set_virtual_len(100.0);
    // Starting values: a slider of 50 on a virtual length of 100 covers half of the range, from
    // its beginning.
    sb.set_slider_len(50.0);
    sb.set_slider_pos(0.0);
    sb.set_box(pengui::Rect(0, 0, SB_CTRL_W, SB_CTRL_H));

    // The scrollbar and the left margin are taken from the width of the view: a view of 300 with a
    // bar of 15 and an offset of 5 leaves 280 for the tree.
    const int tree_w = BROWSE_VIEW_W - SB_CTRL_W - TREE_CTRL_OFFSET_X;
    _tree.set_text_info(*gui.get_font(GuiConstants::BROWSER_FONT), TREE_CTRL_LINE_H,
                        TREE_SEL_COLOR);
    _tree.set_size(C(tree_w, BROWSE_VIEW_H - TREE_CTRL_OFFSET_Y));
    // The tree starts TREE_CTRL_OFFSET_Y below the top of the view, so the negative y brings the
    // bar back up to that top. With a tree width of 280 the bar stands at x 281.
    _tree.set_scrollbar_pos(C(tree_w + 1, -TREE_CTRL_OFFSET_Y));
    _tree.set_open_pic(pic_with_hot(gui, "tv_01_fol", 12, -2),
                       pic_with_hot(gui, "tv_01_exp", 10, -1), 12);
    _tree.set_rel_coord(C(BROWSE_VIEW_X + TREE_CTRL_OFFSET_X, BROWSE_VIEW_Y + TREE_CTRL_OFFSET_Y));
    pengui::CtrlGroupItem& group = use_group();
    _tree.attach_to_group(group);

    // The Load button is left out of this list; refresh_expert_controls adds it when the level
    // asks for it.
    group.push_back(_autoscan_pb);
    group.push_back(_refresh_pb);
    group.push_back(_root_tb);
    group.push_back(_save_as_pb);
    group.push_back(_author_tb);
    _notes_tbm.attach_to(group);
    group.push_back(_synth_ff);
    group.push_back(_sample_ff);
    group.push_back(_midi_ff);
    group.push_back(_filter_ff);
    group.push_back(_save_pb);

    for (int osc = 0; osc < NBR_OSC; ++osc)
    {
        SampleCtrlBundle& b = _spl_ctrl_arr[osc];
        setup.setup_pl_02(b._light);
        b._light.set_rel_coord(C(OSC_SAMPLE_STATE_CTRL_X_ARR[osc], OSC_SAMPLE_STATE_CTRL_Y));
        b._light.push_back_listener(&b._listener);
        // Linked both ways: the light reports to the listener, and the listener gets the light it
        // works for.
        b._listener.set_ci(b._light);
        group.push_back(b._light);
    }

    // Called once the group is filled, so that its coordinate refresh and redraw cover the
    // controls added above. It also applies a level that was set before build.
    refresh_expert_controls();

    // The browse folder: the saved one, else the plug-in's data folder.
    if (_browser_mgr_ptr != nullptr)
    {
        const std::string plugin_dir =
            (gui.get_host() != nullptr) ? gui.get_host()->get_plugin_dir() : std::string();
        std::string root = _browser_mgr_ptr->get_root();
        if (!plugin_dir.empty() && root.empty()) { root = plugin_dir; }
        // The Save As dialog starts in the folder that the tree shows.
        _browser_mgr_ptr->set_bank_dir(root.c_str());
        // Unlike the first scan in connect_controls, this one also fills the root box when it
        // succeeds.
        _browser_mgr_ptr->use_tree_listener().set_root_and_rescan(root);
    }
    return 0;
}

pengui::CtrlGroupItem& GuiPaneBrowser::use_group() const
{
    // Needs the layout stored by build; refresh_expert_controls tests for it before calling.
    return _layout_ptr->use_cgi(GuiPaneLayout::CgiType_BROWSER);
}

void GuiPaneBrowser::set_ui_level_expert(bool expert_flag)
{
    // Remembered even before build, when refresh_expert_controls still returns at once; build then
    // applies it.
    _expert_flag = expert_flag;
    // The tree listener passes the level to its bank-file tree, rescans and shows the result.
    if (_browser_mgr_ptr != nullptr) { _browser_mgr_ptr->set_ui_level_expert(expert_flag); }
    refresh_expert_controls();
}

void GuiPaneBrowser::refresh_expert_controls()
{
    if (_layout_ptr == nullptr) { return; }
    pengui::CtrlGroupItem& group = use_group();
    // Erasing first keeps the button from entering the group twice when the expert level is set
    // again. The call is also made when the button is not in the group, as on the first pass from
    // build.
    group.erase(_load_pb);
    if (_expert_flag) { group.push_back(_load_pb); }
    group.refresh_child_coord();
    group.invalidate_all();
}

void GuiPaneBrowser::set_osc_status(SplStatus status, int osc)
{
    // An oscillator index out of range is ignored.
    if (osc < 0 || osc >= NBR_OSC) { return; }
    pengui::PicLayer& light = _spl_ctrl_arr[osc]._light;
    for (int k = 0; k < NBR_STATUS_LAYERS; ++k)
    {
        // Layer k stands for the status of value k: status 2 makes layer 2 opaque and the others
        // transparent. The order of the layers must therefore match the SplStatus values.
        light.set_alpha(k, (k == int(status)) ? 1.f : 0.f);
    }
    light.refresh_display();
}

void GuiPaneBrowser::tweak_spl_path_for_display(std::string& path) const
{
    mppi::DspInterface* dsp_ptr = use_gui()->get_dsp();
    // A missing DSP part or background raises the same exception as the reference cast below does
    // for a wrong type, so a caller has a single one to expect.
    if (dsp_ptr == nullptr || dsp_ptr->get_bkg() == nullptr) { throw std::bad_cast(); }
    const auto& bkg = dynamic_cast<const ZDMalvarinBkg&>(*dsp_ptr->get_bkg());

    const std::string            folder    = sys::FileOp::extract_pathname(path);
    const std::string            name      = sys::FileOp::extract_filename(path);
    // Indexed by the lookup constant, so the tags must stay in the order of the PresetDirLookup
    // values from PRESET to USER.
    static constexpr const char* tag_arr[] = {"[PRESET]/", "", "[USER_DEF]/"};
    for (int i = ZDMalvarinBkg::PresetDirLookup_PRESET; i <= ZDMalvarinBkg::PresetDirLookup_USER;
         ++i)
    {
        const std::string dir = without_trailing_delimiter(bkg.get_lookup_sample_dir(i));
        if (sys::FileOp::compare_pathname(folder, dir))
        {
            // A file kick.wav in the folder tagged "[PRESET]/" becomes "[PRESET]/kick.wav"; with
            // the empty tag only "kick.wav" remains. The first matching folder wins, and a path
            // that matches none is left as it was.
            path = tag_arr[i] + name;
            return;
        }
    }
}
