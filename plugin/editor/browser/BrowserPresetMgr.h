#pragma once

#include "editor/GuiPart.h"
#include "editor/browser/BrowserRootTbListener.h"
#include "editor/browser/BrowserTreeListener.h"
#include "editor/browser/BrowserTreeRefreshListener.h"
#include "editor/browser/MetaPPcAutoscanListener.h"
#include "editor/presetpanel/PresetFilterListener.h"
#include "editor/presetpanel/PresetLoadListener.h"
#include "editor/presetpanel/PresetSaveAsListener.h"
#include "editor/presetpanel/PresetSaveListener.h"
#include "editor/browser/ZdmPresetBrowserToolkit.h"

#include "presets/mgr/PresetEditorInterfaces.h"
#include "presets/mgr/PresetStLdFilter.h"
#include "sys/FileSelector.h"

#include <string>

namespace pengui
{
class FlipFlop;
class PushButton;
class TextBox;
class TreeView;
}  // namespace pengui
class TextBoxMulti;

// Everything of the preset browser but its visible controls: the toolkit its listeners share,
// one listener per control, the Save As dialog, the browser's own exclusion filter and the root
// folder, kept from run to run under the persistent key "browser_path". The browser pane hands
// the controls in with connect_controls. Editor thread only.
class BrowserPresetMgr : public GuiPart, public BrowserPresetMgrInterface
{
public:
    static constexpr char PATH_KEY_0[] = "browser_path";
    static constexpr char BANK_EXT_0[] = "zdm";
    // The groups each exclusion switch keeps; they share no bit. The tempo group (0x0800) is in
    // none of them, so a browser load always takes the file's tempo.
    static constexpr long MASK_SYNTH  = PresetStLdFilter::Toggle_PARAMETERS;
    static constexpr long MASK_SAMPLE = PresetStLdFilter::Toggle_SAMPLES;
    static constexpr long MASK_MIDI   = PresetStLdFilter::Toggle_MALV_MIDI;
    static constexpr long MASK_FILTER = PresetStLdFilter::Toggle_AUTHOR;
    static constexpr int  NBR_FILTERS = 4;

    BrowserPresetMgr();
    BrowserPresetMgr(const BrowserPresetMgr&)            = delete;
    BrowserPresetMgr& operator=(const BrowserPresetMgr&) = delete;
    ~BrowserPresetMgr() override                         = default;

    // BrowserPresetMgrInterface. gui must be the product's editor on the product's DSP part
    // (std::bad_cast otherwise, and nothing is set).
    void init(PresetMgrGuiInterface& gui, mppi::PresetStLdMgr& stld_mgr,
              mppi::PresetStLdData& stld_data) override;
    bool is_init() const override { return _init_flag; }
    // The dialog's file name moves into folder path_0, keeping its own name.
    void set_bank_dir(const char* path_0) override;
    // Failures to write are ignored.
    void save_persistent_path() override;

    void connect_controls(pengui::PushButton& load_pb, pengui::PushButton& save_pb,
                          pengui::PushButton& save_as_pb, pengui::PushButton& autoscan_pb,
                          pengui::FlipFlop& synth_ff, pengui::FlipFlop& sample_ff,
                          pengui::FlipFlop& midi_ff, pengui::FlipFlop& filter_ff,
                          pengui::TreeView& tree_view, pengui::PushButton& refresh_pb,
                          pengui::TextBox& root_tb, int root_txt_len, pengui::TextBox& name_tb,
                          pengui::TextBox& author_tb, TextBoxMulti& notes_tbm);
    // A missing key leaves the root folder as it was.
    void load_persistent_path();
    // Writes the path once init has run.
    void restore();
    // 0, or -1 when the scan failed: the view keeps the previous tree.
    int  rescan();
    void set_ui_level_expert(bool expert_flag);

    std::string get_root() const { return _tree_listener.get_root(); }
    bool        is_root_set() const noexcept { return _tree_listener.is_root_set(); }
    int         set_root_no_rescan(const std::string& root);
    // Shows the name of every preset the browser loads.
    void set_cur_preset_name_tb(pengui::TextBox& tb) noexcept;

    ZdmPresetBrowserToolkit& use_toolkit() noexcept { return _toolkit; }
    BrowserTreeListener&     use_tree_listener() noexcept { return _tree_listener; }
    PresetLoadListener&      use_load_listener() noexcept { return _load_listener; }
    PresetSaveListener&      use_save_listener() noexcept { return _save_listener; }
    PresetStLdFilter&        use_stld_filter() noexcept { return _filter; }
    sys::FileSelector&       use_save_dialog() noexcept { return _save_dialog; }
    const std::string&       get_pref_path() const noexcept { return _pref_path; }

private:
    ZdmPresetBrowserToolkit    _toolkit;
    PresetLoadListener         _load_listener;
    PresetSaveListener         _save_listener;
    PresetSaveAsListener       _save_as_listener{_save_dialog};
    MetaPPcAutoscanListener    _autoscan_listener;
    PresetFilterListener       _filter_listener_arr[NBR_FILTERS];
    BrowserTreeListener        _tree_listener;
    BrowserTreeRefreshListener _refresh_listener;
    BrowserRootTbListener      _root_tb_listener;
    sys::FileSelector          _save_dialog;
    PresetStLdFilter           _filter;
    std::string                _pref_path;
    bool                       _init_flag = false;
};
