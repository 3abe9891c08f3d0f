#pragma once

// What the preset manager and the bank-file store/load need of the editor's own classes: the
// editor, its preset panel and browser managers, the browser toolkit and its tree listener. The
// editor's classes implement them. Editor thread only.

class BankFileTree;
class PresetStLdFilter;

namespace mppi
{
class DspInterface;
class HostGuiInterface;
class MalvLedMgrInterface;
class PresetStLdData;
class PresetStLdMgr;
}  // namespace mppi

namespace pengui
{
class MessageHandlerInterface;
}

// The editor as its preset parts see it.
class PresetMgrGuiInterface
{
public:
    virtual ~PresetMgrGuiInterface() = default;

    // Null until the host has linked them.
    virtual mppi::DspInterface*     get_dsp() const  = 0;
    virtual mppi::HostGuiInterface* get_host() const = 0;
    // Delivers the timer messages of the editor's parts.
    virtual pengui::MessageHandlerInterface& use_msg_handler() = 0;
};

// The preset panel's manager.
class PanePresetMgrInterface
{
public:
    virtual ~PanePresetMgrInterface() = default;

    virtual void init(PresetMgrGuiInterface& gui, mppi::PresetStLdMgr& stld_mgr,
                      mppi::PresetStLdData& stld_data) = 0;
};

// The preset browser's manager.
class BrowserPresetMgrInterface
{
public:
    virtual ~BrowserPresetMgrInterface() = default;

    // Sets the initialised flag.
    virtual void init(PresetMgrGuiInterface& gui, mppi::PresetStLdMgr& stld_mgr,
                      mppi::PresetStLdData& stld_data) = 0;
    virtual bool is_init() const                       = 0;
    // The folder the save dialog opens in.
    virtual void set_bank_dir(const char* path_0) = 0;
    // Stores the browser's root folder under the persistent key "browser_path".
    virtual void save_persistent_path() = 0;
};

// The browser's tree listener: owns the bank-file tree the browser shows.
class BrowserTreeListenerInterface
{
public:
    virtual ~BrowserTreeListenerInterface() = default;

    virtual BankFileTree& use_bank_file_tree() = 0;
    // Hands the tree view the tree's new display root and refreshes it.
    virtual void update_tree_view_after_rescan() = 0;
};

// The browser's toolkit as the bank-file listeners reach it (a mppi::PresetListenerToolkitBase).
class ZdmPresetBrowserToolkitInterface
{
public:
    virtual ~ZdmPresetBrowserToolkitInterface() = default;

    virtual BrowserTreeListenerInterface& use_tree_listener() = 0;
    virtual mppi::MalvLedMgrInterface&    use_led_mgr()       = 0;
    virtual PresetStLdFilter&             use_stld_filter()   = 0;
};
