/*
 * Gives tests plain public members to set up beforehand and to read afterwards, in place of real
 * editor behaviour. Init calls, paths and key resets are appended to vectors in call order, while
 * path saves and view refreshes are just counted. The toolkit owns its listener, LED and filter
 * objects and hands out references to them, so what the tested code does through the interface can
 * be read from the same members.
 */
#pragma once

// Recording stand-ins for the editor's preset classes that the preset manager and the bank-file
// store/load work with: the editor, the panel and browser managers, the browser toolkit, its
// tree listener and the Malvarin key LEDs.

#include "core/PresetDoubles.h"
#include "mppi/core/prog/PresetListenerToolkitBase.h"
#include "mppi/malv/MalvLedMgrInterface.h"
#include "presets/banks/BankFileTree.h"
#include "presets/mgr/PresetEditorInterfaces.h"
#include "presets/mgr/PresetStLdFilter.h"

#include <string>
#include <vector>

namespace tvx::test
{

class GuiDouble : public PresetMgrGuiInterface
{
public:
    // The DSP and host pointers are not owned and stay null until a test sets them; the message
    // handler is a member and always available.
    mppi::DspInterface*              get_dsp() const override { return dsp_ptr; }
    mppi::HostGuiInterface*          get_host() const override { return host_ptr; }
    pengui::MessageHandlerInterface& use_msg_handler() override { return handler; }

    mppi::DspInterface*     dsp_ptr  = nullptr;
    mppi::HostGuiInterface* host_ptr = nullptr;
    TimerHandler            handler;
};

// What an init received.
struct InitCall
{
    // Keeps addresses only, so a test can check that the very same objects were passed on.
    PresetMgrGuiInterface* gui_ptr  = nullptr;
    mppi::PresetStLdMgr*   mgr_ptr  = nullptr;
    mppi::PresetStLdData*  data_ptr = nullptr;
};

class PanePresetMgrDouble : public PanePresetMgrInterface
{
public:
    void init(PresetMgrGuiInterface& gui, mppi::PresetStLdMgr& stld_mgr,
              mppi::PresetStLdData& stld_data) override
    {
        init_arr.push_back({&gui, &stld_mgr, &stld_data});
    }

    std::vector<InitCall> init_arr;
};

class BrowserPresetMgrDouble : public BrowserPresetMgrInterface
{
public:
    void init(PresetMgrGuiInterface& gui, mppi::PresetStLdMgr& stld_mgr,
              mppi::PresetStLdData& stld_data) override
    {
        init_arr.push_back({&gui, &stld_mgr, &stld_data});
        // With init_sets_flag cleared, the browser still reports itself as not initialised after
        // an init, though the call is recorded.
        init_flag = init_sets_flag;
    }
    bool is_init() const override { return init_flag; }
    // The text is copied into a string, so the caller's buffer may change afterwards, but the path
    // must not be null.
    void set_bank_dir(const char* path_0) override { bank_dir_arr.push_back(path_0); }
    void save_persistent_path() override { ++nbr_path_saves; }

    bool                     init_sets_flag = true;
    bool                     init_flag      = false;
    std::vector<InitCall>    init_arr;
    std::vector<std::string> bank_dir_arr;
    int                      nbr_path_saves = 0;
};

class LedMgrDouble : public mppi::MalvLedMgrInterface
{
public:
    int   get_nbr_key() const override { return 12; }
    float get_key_led_value(int) const override { return 0.f; }
    void  activate(bool) override {}
    bool  is_active() const override { return true; }
    // The key is recorded as given, with no check against the 12 keys reported above.
    void  reset_async(int key) override { reset_arr.push_back(key); }

    std::vector<int> reset_arr;
};

// Owns the tree the browser shows and counts the views it was asked to refresh.
class TreeListenerDouble : public BrowserTreeListenerInterface
{
public:
    // Returns the same tree each time, so changes made through the interface remain visible in the
    // member.
    BankFileTree& use_bank_file_tree() override { return tree; }
    void          update_tree_view_after_rescan() override { ++nbr_view_updates; }

    BankFileTree tree;
    int          nbr_view_updates = 0;
};

class BrowserToolkitDouble : public mppi::PresetListenerToolkitBase,
                             public ZdmPresetBrowserToolkitInterface
{
public:
    BrowserTreeListenerInterface& use_tree_listener() override { return tree_listener; }
    mppi::MalvLedMgrInterface&    use_led_mgr() override { return led; }
    PresetStLdFilter&             use_stld_filter() override { return filter; }

    TreeListenerDouble tree_listener;
    LedMgrDouble       led;
    PresetStLdFilter   filter;
};

}  // namespace tvx::test
