/*
 * Wires the preset browser together. init fills a shared toolkit with the load and save objects,
 * the filter and the listeners that others need, and connect_controls then gives the controls
 * their listeners and the listeners that toolkit. The root folder itself lives in the tree
 * listener; the code here only moves it to and from the persistent key store. init should run
 * before connect_controls, because the first scan made there uses the root that init loaded.
 */
#include "editor/browser/BrowserPresetMgr.h"

#include "editor/ZDMalvarinGui.h"
#include "editor/browser/TextBoxMulti.h"
#include "engine/ZDMalvarinDsp.h"

#include "mppi/core/iface/HostGuiInterface.h"
#include "mppi/core/iface/PluginInternal.h"
#include "pengui/ctrl/button/FlipFlop.h"
#include "pengui/ctrl/button/PushButton.h"
#include "pengui/menu/TextBox.h"
#include "pengui/tree/TreeView.h"
#include "sys/FileOp.h"
#include "sys/PersistentKeyList.h"

#include <stdexcept>
#include <typeinfo>

BrowserPresetMgr::BrowserPresetMgr()
{
    // With the extension "zdm" the dialog shows "ZDM Meta-Patch (*.zdm)" and matches "*.zdm".
    const std::string ext = BANK_EXT_0;
    _save_dialog.set_filter_list(
        {sys::FileSelector::Filter{"ZDM Meta-Patch (*." + ext + ")", "*." + ext}});
    _save_dialog.set_active_filter(0);
}

void BrowserPresetMgr::init(PresetMgrGuiInterface& gui, mppi::PresetStLdMgr& stld_mgr,
                            mppi::PresetStLdData& stld_data)
{
    // The casts and the null test all come before the first assignment; this order is what leaves
    // the object untouched when one of them throws.
    ZDMalvarinGui&      editor  = dynamic_cast<ZDMalvarinGui&>(gui);
    mppi::DspInterface* dsp_ptr = editor.get_dsp();
    if (dsp_ptr == nullptr) { throw std::bad_cast(); }
    auto& internal = dynamic_cast<mppi::PluginInternal&>(*dsp_ptr);
    auto& dsp      = dynamic_cast<ZDMalvarinDsp&>(*dsp_ptr);

    set_gui(editor);
    _toolkit.set_stld_data(stld_data);
    _toolkit.set_stld_filter(_filter);
    _toolkit.set_stld_mgr(stld_mgr);
    _toolkit.set_save_as_listener(_save_as_listener);
    _toolkit.set_led_mgr(dsp.use_led_mgr());
    _toolkit.set_tree_listener(_tree_listener);
    _pref_path = internal.get_pref_path();
    // Reads _pref_path, so it has to follow the line above.
    load_persistent_path();
    // Set last, so that restore writes nothing after an init that threw.
    _init_flag = true;
}

void BrowserPresetMgr::connect_controls(pengui::PushButton& load_pb, pengui::PushButton& save_pb,
                                        pengui::PushButton& save_as_pb,
                                        pengui::PushButton& autoscan_pb, pengui::FlipFlop& synth_ff,
                                        pengui::FlipFlop& sample_ff, pengui::FlipFlop& midi_ff,
                                        pengui::FlipFlop& filter_ff, pengui::TreeView& tree_view,
                                        pengui::PushButton& refresh_pb, pengui::TextBox& root_tb,
                                        int root_txt_len, pengui::TextBox& name_tb,
                                        pengui::TextBox& author_tb, TextBoxMulti& notes_tbm)
{
    // Each listener gets its toolkit together with its control, so that no event finds it
    // without one.
    auto attach = [this](pengui::ControlInterface& ctrl, mppi::PresetListenerBase& listener)
    {
        ctrl.set_listener(&listener);
        listener.set_toolkit(_toolkit);
    };

    attach(load_pb, _load_listener);
    attach(save_pb, _save_listener);
    attach(save_as_pb, _save_as_listener);
    attach(autoscan_pb, _autoscan_listener);
    // The two arrays run in parallel: switch i gets listener i and mask i, so entry 0 pairs
    // synth_ff with MASK_SYNTH. Reordering only one of them would make a switch act on another
    // switch's group.
    pengui::FlipFlop* const ff_arr[NBR_FILTERS] = {&synth_ff, &sample_ff, &midi_ff, &filter_ff};
    const long mask_arr[NBR_FILTERS]            = {MASK_SYNTH, MASK_SAMPLE, MASK_MIDI, MASK_FILTER};
    for (int i = 0; i < NBR_FILTERS; ++i)
    {
        attach(*ff_arr[i], _filter_listener_arr[i]);
        _filter_listener_arr[i].set_filter_flag(mask_arr[i]);
    }

    tree_view.set_listener(&_tree_listener);
    // Stays empty without an editor or a host. set_tree_view falls back on it only when the tree
    // listener has no root yet, so a root loaded by init takes precedence.
    std::string plugin_dir;
    if (use_gui() != nullptr && use_gui()->get_host() != nullptr)
    {
        plugin_dir = use_gui()->get_host()->get_plugin_dir();
    }
    // The toolkit goes in before set_tree_view, which already scans the folder and hands the tree
    // to the view.
    _tree_listener.set_toolkit(_toolkit);
    _tree_listener.set_tree_view(tree_view, plugin_dir);

    // The scan above wrote no text into this box; the next successful set_root_and_rescan or
    // rescan does.
    _tree_listener.set_root_tb(root_tb, root_txt_len);
    _tree_listener.set_info_name_tb(name_tb);
    _tree_listener.set_info_author_tb(author_tb);
    _tree_listener.set_info_notes_tbm(notes_tbm);

    attach(refresh_pb, _refresh_listener);
    // The root box serves two listeners: the tree listener writes its text, this one receives its
    // clicks.
    attach(root_tb, _root_tb_listener);
}

void BrowserPresetMgr::set_bank_dir(const char* path_0)
{
    if (path_0 == nullptr) { return; }
    const std::string name = sys::FileOp::extract_filename(_save_dialog.get_filename());
    _save_dialog.set_filename(std::string(path_0) + sys::FileOp::FILE_DELIMITER + name);
}

void BrowserPresetMgr::load_persistent_path()
{
    // The key store throws when the Preferences folder is missing: the root then stays.
    try
    {
        sys::PersistentKeyList key_list(_pref_path, true);
        std::string            root;
        // Nothing is scanned here. The bank-file tree takes the root over in set_tree_view or
        // set_root_and_rescan.
        if (key_list.get_key(PATH_KEY_0, root) == 0) { _tree_listener.set_root_no_rescan(root); }
    }
    catch (const std::runtime_error&)
    {
    }
}

void BrowserPresetMgr::save_persistent_path()
{
    // Runs from the editor's teardown: a failed write is ignored, never raised to the host.
    try
    {
        sys::PersistentKeyList key_list(_pref_path, true);
        key_list.set_key(PATH_KEY_0, _tree_listener.get_root());
    }
    catch (const std::runtime_error&)
    {
    }
}

void BrowserPresetMgr::restore()
{
    // _pref_path is set by init, so before it there is no store to write to.
    if (_init_flag) { save_persistent_path(); }
}

int BrowserPresetMgr::rescan() { return _tree_listener.rescan(); }

void BrowserPresetMgr::set_ui_level_expert(bool expert_flag)
{
    _tree_listener.set_ui_level_expert(expert_flag);
}

int BrowserPresetMgr::set_root_no_rescan(const std::string& root)
{
    return _tree_listener.set_root_no_rescan(root);
}

void BrowserPresetMgr::set_cur_preset_name_tb(pengui::TextBox& tb) noexcept
{
    // A preset can be loaded by button, saved by button or loaded by a click in the tree, each
    // through its own listener, so all three need the same box.
    _load_listener.set_cur_preset_name_tb(tb);
    _save_listener.set_cur_preset_name_tb(tb);
    _tree_listener.set_cur_preset_name_tb(tb);
}
