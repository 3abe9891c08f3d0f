#pragma once

#include "mppi/gui/learn/MidiAutoBindMgr.h"
#include "mppi/gui/setup/SetupCtrlListener.h"
#include "mppi/gui/setup/SetupMLAbout.h"
#include "mppi/gui/setup/SetupMLAuAutoComp.h"
#include "mppi/gui/setup/SetupMLCompatibleMouse.h"
#include "mppi/gui/setup/SetupMLRtasShowAuto.h"
#include "mppi/gui/setup/SetupMLMidi.h"
#include "mppi/gui/setup/SetupMLSettings.h"
#include "mppi/gui/setup/SetupMLWebSite.h"
#include "pengui/menu/MenuDelimiter.h"
#include "pengui/menu/MenuItem.h"
#include "pengui/menu/MenuList.h"
#include "sys/FileSelector.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace pengui
{
class MenuNodeInterface;
class PushButton;
}  // namespace pengui

namespace mppi
{

class GuiInterface;
class HostGuiInterface;
class MetaControlList;
class MidiDevSelectorInterface;
class WebSiteJumpInterface;

// The plug-in's setup pop-up menu: About, web links, settings files and their autoload, the
// mouse mode, MIDI learn, unbind and device choice, host compatibility lines, and whatever nodes
// the editor appends. It owns every node and listener of its own; appended nodes stay the
// caller's. Labels, checks and enabled states that follow live state are refreshed before each
// pop-up. Host- and product-independent. GUI thread only.
class SetupMgr
{
public:
    // A device sub-menu: "None", then the devices the selector offered at init. The entries are
    // made once and never moved, since the sub-menu points at their items.
    class MidiDeviceMenu
    {
    public:
        class Entry
        {
        public:
            Entry()                        = default;
            Entry(const Entry&)            = delete;
            Entry& operator=(const Entry&) = delete;

            pengui::MenuItem  _item;
            SetupMLMidiDevice _listener;
        };

        MidiDeviceMenu() = default;
        explicit MidiDeviceMenu(const char* label_0) : _menu(label_0) {}

        pengui::MenuList&       use_menu() noexcept { return _menu; }
        const pengui::MenuList& use_menu() const noexcept { return _menu; }
        int                     get_nbr_entries() const noexcept { return int(_entry_arr.size()); }
        Entry&                  use_entry(int index) { return *_entry_arr.at(size_t(index)); }

        // Builds the entries: "None" (index -1), then one per name, device i at entry i + 1.
        void build(SetupMgr& mgr, SetupMLMidiDevice::Type type,
                   const std::vector<std::string>& name_arr);
        // Entry 0 checked for cur_id < 0, entry i + 1 for cur_id == i.
        void check(int cur_id);
        void clear();

    private:
        pengui::MenuList                    _menu;
        std::vector<std::unique_ptr<Entry>> _entry_arr;
    };

    SetupMgr(bool web_menu_flag, bool nrpn_menu_flag);
    virtual ~SetupMgr();
    SetupMgr(const SetupMgr&)            = delete;
    SetupMgr& operator=(const SetupMgr&) = delete;

    // Binds the manager to the editor and builds the menu. 0, or the auto-bind manager's
    // result, or -1 for an editor without host services or DSP part; the menu stays empty
    // then.
    int  init(GuiInterface& gui, MetaControlList& mcl, pengui::PushButton& button,
              WebSiteJumpInterface& jump, bool updates_flag);
    void restore() {}

    // Refreshes the live lines and pops the menu up through the button; a chosen line acts
    // before it returns. The button's answer, -1 before init.
    int display_menu();

    // A node appended twice stays once; removing one never appended does nothing.
    void add_menu_entry(pengui::MenuNodeInterface& node);
    void remove_menu_entry(pengui::MenuNodeInterface& node);

    void show_rtas_menu(bool flag);
    void show_au_automation_compatibility(bool flag);
    bool is_rtas_menu_shown() const noexcept { return _rtas_menu_flag; }
    bool is_au_menu_shown() const noexcept { return _au_menu_flag; }

    void set_copyright_text(std::string txt) { _about_listener.set_copyright_text(std::move(txt)); }
    void set_about_text(std::string txt) { _about_listener.set_custom_text(std::move(txt)); }
    void set_vantrel_web_alt_text(const char* txt_0) { _web_delim.set_label(txt_0); }

    // What the un-bind line says of the learn candidate.
    enum BindState : int
    {
        BindState_NOT_BOUND = 0,
        BindState_UNREADABLE,  // bound, but the controller cannot be read
        BindState_BOUND
    };
    // name_0 is null without a candidate.
    static std::string make_autobind_label(const char* name_0, bool active_flag);
    static std::string make_unbind_label(const char* name_0, BindState state, long ctrl_id);

    // What init stored; each throws std::logic_error before.
    MetaControlList&      use_mcl() const;
    GuiInterface&         use_gui() const;
    HostGuiInterface&     use_host_gui() const;
    WebSiteJumpInterface& use_jump() const;
    MidiAutoBindMgr&      use_midi_ab_mgr() noexcept { return _ab_mgr; }

    pengui::MenuList&       use_menu() noexcept { return _menu; }
    const pengui::MenuList& use_menu() const noexcept { return _menu; }
    sys::FileSelector&      use_file_selector() noexcept { return _file_selector; }
    MidiDeviceMenu&         use_midi_in_menu() noexcept { return _midi_in_menu; }
    MidiDeviceMenu&         use_midi_out_menu() noexcept { return _midi_out_menu; }
    SetupMLAbout&           use_about_listener() noexcept { return _about_listener; }
    SetupMLRtasShowAuto&    use_rtas_listener() noexcept { return _rtas_listener; }
    const std::vector<pengui::MenuNodeInterface*>& get_extra_entries() const noexcept
    {
        return _extra_entry_arr;
    }

private:
    enum Web : int
    {
        Web_PRODUCT_INFO = 0,
        Web_UPDATES,
        Web_DOCUMENTATION,
        Web_PRESETS,

        Web_NBR_ELT
    };

    void add_midi_menu(MidiMgr* midi_ptr);
    void add_midi_menu_dev_in(MidiDevSelectorInterface& sel);
    void add_midi_menu_dev_out(MidiDevSelectorInterface& sel);
    void update_midi_menu(MidiMgr& midi);
    void update_autobind_items(MidiMgr& midi);

    MetaControlList*      _mcl      = nullptr;  // not owned
    GuiInterface*         _gui      = nullptr;  // not owned
    HostGuiInterface*     _host_gui = nullptr;  // not owned
    WebSiteJumpInterface* _jump     = nullptr;  // not owned
    MidiAutoBindMgr       _ab_mgr;
    pengui::PushButton*   _button = nullptr;  // not owned
    SetupCtrlListener     _ctrl_listener;
    sys::FileSelector     _file_selector;
    pengui::MenuList      _menu;

    pengui::MenuItem _about_item{"About...", false, true, false};
    SetupMLAbout     _about_listener;

    pengui::MenuDelimiter                     _web_delim{"Vantrel on the web"};
    std::array<pengui::MenuItem, Web_NBR_ELT> _web_item_arr{
        pengui::MenuItem("Product info...", false, true, false),
        pengui::MenuItem("Updates...", false, true, false),
        pengui::MenuItem("Documentation...", false, true, false),
        pengui::MenuItem("Presets...", false, true, false)};
    std::array<SetupMLWebSite, Web_NBR_ELT> _web_listener_arr;

    pengui::MenuDelimiter   _settings_delim{"Settings"};
    pengui::MenuItem        _load_item{"Load...", false, true, false};
    SetupMLLoadSettings     _load_listener{_file_selector};
    pengui::MenuItem        _save_item{"Save...", false, true, false};
    SetupMLSaveSettings     _save_listener{_file_selector};
    pengui::MenuItem        _autoload_item{"", false, true, false};
    SetupMLAutoloadSettings _autoload_listener;
    pengui::MenuItem        _mouse_item{"Enhanced mouse mode", false, true, false};
    SetupMLCompatibleMouse  _mouse_listener;

    pengui::MenuDelimiter _midi_delim{"MIDI"};
    pengui::MenuItem      _autobind_item{"Auto-bind", false, true, false};
    SetupMLMidiAutoBind   _autobind_listener;
    pengui::MenuItem      _unbind_item{"Un-bind", false, true, false};
    SetupMLMidiUnBind     _unbind_listener;
    MidiDeviceMenu        _midi_in_menu{"Input device"};
    MidiDeviceMenu        _midi_out_menu{"Output device"};
    pengui::MenuItem      _nrpn_item{"Old erroneous nrpn behaviour", false, true, false};
    SetupMLMidiNrpnComp   _nrpn_listener;

    pengui::MenuDelimiter _au_delim{"Audio Unit"};
    pengui::MenuItem      _au_item{"Old erroneous AU automation", false, true, false};
    SetupMLAuAutoComp     _au_listener;

    pengui::MenuDelimiter _rtas_delim{"RTAS"};
    pengui::MenuItem      _rtas_item{"Show automated parameters", false, true, false};
    SetupMLRtasShowAuto   _rtas_listener;

    std::vector<pengui::MenuNodeInterface*> _extra_entry_arr;  // not owned, no duplicates
    bool                                    _web_menu_flag  = false;
    bool                                    _nrpn_menu_flag = false;
    bool                                    _au_menu_flag   = false;
    bool                                    _rtas_menu_flag = false;
};

}  // namespace mppi
