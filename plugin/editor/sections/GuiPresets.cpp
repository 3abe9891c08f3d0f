/*
 * Connects the preset buttons, the name box and their companion controls to the preset panel's
 * manager, then dresses and places them. init() comes first, since it sizes the button array to
 * the manager's preset count plus one; build() handles the extra last button apart. Afterwards
 * show_program_name() writes the DSP's program name in the box and remembers it, and
 * follow_program_name() compares against that copy to decide whether to write again.
 */
#include "editor/sections/GuiPresets.h"

#include "editor/GuiConstants.h"
#include "editor/ZDMalvarinGui.h"
#include "editor/ZdmGuiCtrlSetup.h"
#include "editor/ZdmGuiLayout.h"
#include "editor/browser/BrowserPresetMgr.h"
#include "editor/presetpanel/PanePresetMgr.h"
#include "presets/mgr/ZdmPresetMgr.h"

#include "mppi/core/iface/DspInterface.h"

#include "pengui/geom/Rect.h"
#include "pengui/win/CtrlGroupItem.h"

#include <typeinfo>
#include <vector>

namespace
{

constexpr int CGI_PRESETS = 3;  // the layout's control-group item, shared with the Malvarin section

// Start x, slot and y of each preset button: the lower row like the white keys of an octave,
// the upper one like its black keys.
struct PbPlace
{
    int x0;
    int slot;
    int y;
};
// Entries run in semitone order: 4 and 5 are both in the lower row, like E and F, and the upper
// row resumes from x 64 after that gap.
constexpr PbPlace PB_PLACE_ARR[] = {{8, 0, 79},  {16, 0, 65}, {8, 1, 79},  {16, 1, 65},
                                    {8, 2, 79},  {8, 3, 79},  {64, 0, 65}, {8, 4, 79},
                                    {64, 1, 65}, {8, 5, 79},  {64, 2, 65}, {8, 6, 79}};
constexpr int     NBR_PB_PLACES  = int(sizeof(PB_PLACE_ARR) / sizeof(PB_PLACE_ARR[0]));

}  // namespace

int GuiPresets::init(ZDMalvarinGui& gui)
{
    set_gui(gui);
    ZdmPresetMgr&           preset_mgr = gui.use_preset_mgr();
    PanePresetMgrInterface* pane_ptr   = preset_mgr.use_pane_mgr();
    if (pane_ptr == nullptr) { throw std::bad_cast(); }
    // The reference cast throws std::bad_cast for another pane type, as the null test above does
    // for none.
    _pane_mgr_ptr = &dynamic_cast<PanePresetMgr&>(*pane_ptr);

    const int nbr = _pane_mgr_ptr->get_nbr_presets();
    // Sized before any address is taken: connect_controls() receives pointers to the buttons, and
    // a later resize could move them.
    _button_arr.resize((unsigned long)(nbr + 1));
    {
        // This list is local to the block, so its address is good only during the
        // connect_controls() call; the buttons it points to outlive it.
        std::vector<pengui::ControlInterface*> ctrl_arr(size_t(nbr), nullptr);
        for (int i = 0; i < nbr; ++i) { ctrl_arr[size_t(i)] = &_button_arr[i]; }
        _pane_mgr_ptr->connect_controls(ctrl_arr.data(), _mem_ff, _scope_ff, _button_arr[nbr],
                                        _time_knob, _time_tb, _name_tb, _sel_pb);
    }
    // Presets loaded from the browser show their names in the panel.
    if (auto* browser_ptr = dynamic_cast<BrowserPresetMgr*>(preset_mgr.use_browser_mgr()))
    {
        browser_ptr->set_cur_preset_name_tb(_name_tb);
    }
    return 0;
}

int GuiPresets::build()
{
    ZDMalvarinGui&   gui   = *use_gui();
    ZdmGuiCtrlSetup& setup = gui.use_ctrl_setup();
    const int        nbr   = get_nbr_buttons() - 1;
    for (int i = 0; i < nbr && i < NBR_PB_PLACES; ++i)
    {
        const PbPlace& p = PB_PLACE_ARR[i];
        build_pst_pb(i, p.x0, STEP, p.y, p.slot);
    }
    pengui::PushButton& all_pb = _button_arr[nbr];
    // Setup index 0 goes to this button; the preset buttons use i + 1, so the first preset has 1.
    setup.setup_pb_131_143(all_pb, 0);
    all_pb.set_rel_coord(pengui::Coord2D(ALL_X, ALL_Y));
    all_pb.disable();
    setup.setup_ff_47(_mem_ff);
    _mem_ff.set_rel_coord(pengui::Coord2D(MEM_X, MEM_Y));
    init_tb_preset_name(_name_tb);
    _name_tb.set_rel_coord(pengui::Coord2D(NAME_X, NAME_Y));
    setup.setup_pb_106(_sel_pb);
    _sel_pb.set_rel_coord(pengui::Coord2D(SEL_X, SEL_Y));

    pengui::CtrlGroupItem& cgi = gui.use_gui_layout().use_cgi(CGI_PRESETS);
    for (pengui::PushButton& pb : _button_arr) { cgi.push_back(pb); }
    cgi.push_back(_mem_ff);
    cgi.push_back(_name_tb);
    cgi.push_back(_sel_pb);
    return 0;
}

void GuiPresets::show_program_name()
{
    const mppi::DspInterface* dsp_ptr = (use_gui() != nullptr) ? use_gui()->get_dsp() : nullptr;
    if (dsp_ptr == nullptr) { return; }
    _shown_program_name = dsp_ptr->get_program_name();
    _name_tb.set_text(_shown_program_name.c_str());
    _name_tb.refresh_display();
}

// Compares with the last name shown, not with the box's text, so this leaves a name typed in the
// box alone until the DSP's program name changes.
void GuiPresets::follow_program_name()
{
    const mppi::DspInterface* dsp_ptr = (use_gui() != nullptr) ? use_gui()->get_dsp() : nullptr;
    if (dsp_ptr != nullptr && dsp_ptr->get_program_name() != _shown_program_name)
    {
        show_program_name();
    }
}

// slot counts steps to the right of x0: table entry 10, {64, 2, 65}, lands at x = 64 + 2 * step
// and y = 65.
void GuiPresets::build_pst_pb(int i, int x0, int step, int y, int slot)
{
    pengui::PushButton& pb = _button_arr[i];
    use_gui()->use_ctrl_setup().setup_pb_131_143(pb, i + 1);
    pb.set_rel_coord(pengui::Coord2D(x0 + slot * step, y));
}

void GuiPresets::init_tb_preset_name(pengui::TextBox& tb)
{
    // Without the default font the box keeps the one it has, and the rest of its setup still
    // applies.
    if (const pengui::FontInterface* font_ptr = use_gui()->get_font(GuiConstants::DEFAULT_FONT))
    {
        tb.set_font(*font_ptr);
    }
    tb.set_frame_size(pengui::Coord2D(NAME_W, NAME_H));
    tb.set_box(pengui::Rect(0, 0, NAME_W, NAME_H));
    tb.set_text_hot_point(pengui::Coord2D(0, 0));
    tb.set_editable_flag(true);
    tb.set_justification(pengui::TextFrame::Justification_CENTER);
    tb.set_font_color(long(GuiConstants::DEFAULT_FONT_COLOR));
    tb.set_legend(NAME_LEGEND_0);
}
