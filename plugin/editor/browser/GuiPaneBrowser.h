/*
 * Holds the browser's controls by value and fixes their layout in compile-time constants; other
 * editor code reaches the controls through the use_ accessors. The controls are members, so a
 * reference from an accessor stays good for as long as the pane lives. The status lights work in
 * both directions: SplProcGui pushes each oscillator's load state in through set_osc_status(), and
 * a click on a light is handled by the GuiPaneOscSplListener stored beside it. The layout and
 * manager pointers start null and are not owned.
 */
#pragma once

#include "editor/GuiPart.h"
#include "editor/PaneMgrInterface.h"
#include "editor/browser/GuiPaneOscSplListener.h"
#include "editor/browser/TextBoxMulti.h"
#include "presets/samples/SplStatus.h"

#include "pengui/ctrl/button/FlipFlop.h"
#include "pengui/ctrl/button/PushButton.h"
#include "pengui/menu/TextBox.h"
#include "pengui/pic/PicLayer.h"
#include "pengui/tree/TreeView.h"

#include <string>

class BrowserPresetMgr;
class GuiPaneLayout;
namespace pengui
{
class CtrlGroupItem;
}

// The preset browser pane, pane 0 of the pane manager: makes, styles and places the browser's
// controls and the two sample status lights, hands the browser controls to the browser manager
// and fills the pane's control group. The name box is made but never shown; the Load button
// joins the group only at the expert level, below the pane's bottom edge. Editor thread only.
class GuiPaneBrowser : public GuiPart, public PaneInterface
{
public:
    // The view spans x 18 to 318 and y 26 to 236, so the buttons at x = 319 start just to its
    // right; widening the view means moving them too.
    static constexpr int  BROWSE_VIEW_X      = 18;
    static constexpr int  BROWSE_VIEW_Y      = 26;
    static constexpr int  BROWSE_VIEW_W      = 300;
    static constexpr int  BROWSE_VIEW_H      = 210;
    static constexpr int  TREE_CTRL_OFFSET_X = 5;
    static constexpr int  TREE_CTRL_OFFSET_Y = 5;
    static constexpr int  TREE_CTRL_LINE_H   = 12;
    static constexpr int  SB_CTRL_W          = 16;
    // Equal to BROWSE_VIEW_H, so that both cover the same height; change the two together.
    static constexpr int  SB_CTRL_H          = 210;
    static constexpr int  REFRESH_CTRL_X     = 260;
    static constexpr int  REFRESH_CTRL_Y     = 17;
    static constexpr int  ROOT_TB_X          = 19;
    static constexpr int  ROOT_TB_Y          = 12;
    static constexpr int  ROOT_TB_W          = 244;
    static constexpr int  ROOT_TB_H          = 10;
    static constexpr int  ROOT_TB_MAX_LEN    = 40;
    static constexpr int  LOAD_CTRL_X        = 319;
    static constexpr int  LOAD_CTRL_Y        = 9999;  // below the 242-pixel pane: never drawn
    static constexpr int  SAVE_CTRL_X        = 319;
    static constexpr int  SAVE_CTRL_Y        = 27;
    static constexpr int  SAVE_AS_CTRL_X     = 319;
    static constexpr int  SAVE_AS_CTRL_Y     = 67;
    static constexpr int  AUTOSCAN_CTRL_X    = 319;
    static constexpr int  AUTOSCAN_CTRL_Y    = 121;
    static constexpr int  SYNTH_FLT_CTRL_X   = 342;
    // The four FLT controls step down by 17 pixels: 55, 72, 89 and 106.
    static constexpr int  SYNTH_FLT_CTRL_Y   = 55;
    static constexpr int  SAMPLE_FLT_CTRL_X  = 342;
    static constexpr int  SAMPLE_FLT_CTRL_Y  = 72;
    static constexpr int  FILTER_FLT_CTRL_X  = 342;
    static constexpr int  FILTER_FLT_CTRL_Y  = 89;
    static constexpr int  MIDI_FLT_CTRL_X    = 342;
    static constexpr int  MIDI_FLT_CTRL_Y    = 106;
    static constexpr int  NAME_TB_X          = 340;
    static constexpr int  NAME_TB_Y          = 109;
    static constexpr int  NAME_TB_W          = 120;
    static constexpr int  NAME_TB_H          = 10;
    static constexpr int  AUTHOR_TB_X        = 340;
    static constexpr int  AUTHOR_TB_Y        = 133;
    static constexpr int  AUTHOR_TB_W        = 120;
    static constexpr int  AUTHOR_TB_H        = 10;
    static constexpr int  NOTES_TB_X         = 340;
    static constexpr int  NOTES_TB_Y         = 159;
    static constexpr int  NOTES_TB_W         = 120;
    static constexpr int  NOTES_TB_H         = 10;
    // Eight lines of 10 pixels from y = 159 end at 239, which still fits the 242-pixel pane; a
    // ninth would end at 249.
    static constexpr int  NOTES_TB_N         = 8;
    // Has to match SplProcGui::NBR_OSC, whose tick calls set_osc_status() for each index below its
    // own count.
    static constexpr int  NBR_OSC            = 2;
    // One x per oscillator. Raising NBR_OSC without adding a value here still compiles and leaves
    // the new entry at 0.
    static constexpr int  OSC_SAMPLE_STATE_CTRL_X_ARR[NBR_OSC] = {403, 432};
    static constexpr int  OSC_SAMPLE_STATE_CTRL_Y              = 18;
    static constexpr int  NBR_STATUS_LAYERS                    = 4;
    static constexpr long TREE_SEL_COLOR                       = 0x30000000;
    static constexpr char TB_LEGEND_0[]                        = "a browser pane tb :";

    // Keeps a light and the listener for its clicks under one index. Members are destroyed in
    // reverse order, so the listener goes before the light.
    struct SampleCtrlBundle
    {
        pengui::PicLayer      _light;
        GuiPaneOscSplListener _listener;
    };

    GuiPaneBrowser() = default;

    // The pane interface requires both calls; neither changes any state here.
    void show() override {}
    void hide() override {}

    int  init(ZDMalvarinGui& gui);
    int  build(GuiPaneLayout& layout);
    void set_ui_level_expert(bool expert_flag);
    bool is_ui_level_expert() const noexcept { return _expert_flag; }
    // Does nothing before the build.
    void refresh_expert_controls();
    void init_tb(pengui::TextBox& tb, int w, int h);
    // A status outside 0..3 leaves every layer transparent.
    void set_osc_status(SplStatus status, int osc);
    // Ignores both arguments, so a call leaves the pane as it was.
    void set_osc_sample_filename(const char*, int) {}
    void restore() {}
    // The sample path with a known lookup folder replaced by its tag. std::bad_cast when the
    // DSP part's background part is not the product's.
    void tweak_spl_path_for_display(std::string& path) const;

    pengui::CtrlGroupItem& use_group() const;
    pengui::TreeView&      use_tree() noexcept { return _tree; }
    pengui::PushButton&    use_load_pb() noexcept { return _load_pb; }
    pengui::PushButton&    use_save_pb() noexcept { return _save_pb; }
    pengui::PushButton&    use_save_as_pb() noexcept { return _save_as_pb; }
    pengui::PushButton&    use_autoscan_pb() noexcept { return _autoscan_pb; }
    pengui::PushButton&    use_refresh_pb() noexcept { return _refresh_pb; }
    pengui::FlipFlop&      use_synth_ff() noexcept { return _synth_ff; }
    pengui::FlipFlop&      use_sample_ff() noexcept { return _sample_ff; }
    pengui::FlipFlop&      use_midi_ff() noexcept { return _midi_ff; }
    pengui::FlipFlop&      use_filter_ff() noexcept { return _filter_ff; }
    pengui::TextBox&       use_root_tb() noexcept { return _root_tb; }
    pengui::TextBox&       use_name_tb() noexcept { return _name_tb; }
    pengui::TextBox&       use_author_tb() noexcept { return _author_tb; }
    TextBoxMulti&          use_notes() noexcept { return _notes_tbm; }
    // The index is not checked: osc must be 0 or 1, as it goes straight into the array.
    SampleCtrlBundle&      use_sample_ctrl(int osc) noexcept { return _spl_ctrl_arr[osc]; }
    // Can return null, as the pointer starts null; test the result before using it.
    BrowserPresetMgr*      use_browser_mgr() const noexcept { return _browser_mgr_ptr; }

private:
    bool               _expert_flag = false;
    GuiPaneLayout*     _layout_ptr  = nullptr;  // not owned
    pengui::TreeView   _tree;
    pengui::PushButton _load_pb;
    pengui::PushButton _save_pb;
    pengui::PushButton _save_as_pb;
    pengui::PushButton _autoscan_pb;
    pengui::FlipFlop   _synth_ff;
    pengui::FlipFlop   _sample_ff;
    pengui::FlipFlop   _midi_ff;
    pengui::FlipFlop   _filter_ff;
    pengui::PushButton _refresh_pb;
    pengui::TextBox    _root_tb;
    pengui::TextBox    _name_tb;
    pengui::TextBox    _author_tb;
    // The line count is fixed here for the pane's lifetime, since TextBoxMulti sizes its array
    // only in its constructor. Text past the eighth line is dropped.
    TextBoxMulti       _notes_tbm{NOTES_TB_N};
    BrowserPresetMgr*  _browser_mgr_ptr = nullptr;  // not owned
    // Indexed by oscillator number from 0, like the x positions above and the records in
    // SplProcGui.
    SampleCtrlBundle   _spl_ctrl_arr[NBR_OSC];
};
