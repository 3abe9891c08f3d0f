#pragma once

#include "FakeDsp.h"
#include "FakeMidiDevices.h"
#include "mppi/core/iface/MetaControl.h"
#include "mppi/core/iface/PropertyName.h"
#include "mppi/core/setting/SettingAutoload.h"
#include "mppi/core/setting/SettingDspMixin.h"
#include "mppi/gui/listen/ListenerBase.h"
#include "mppi/gui/setup/SetupMgr.h"
#include "mppi/gui/setup/WebSiteJumpInterface.h"
#include "mppi/midi/dev/MidiDevSelDispatcher.h"
#include "mppi/midi/MidiMgr.h"
#include "mppi/support/FakeGui.h"
#include "mppi/support/RecordingControl.h"
#include "mppi/support/TestHost.h"
#include "pengui/ctrl/button/PushButton.h"
#include "pengui/headless/HeadlessBackend.h"
#include "pengui/headless/HeadlessMenuPresenter.h"
#include "pengui/win/CtrlGroupItem.h"
#include "pengui/win/CursorManager.h"
#include "pengui/win/MouseMessage.h"
#include "pengui/win/WindowMachO.h"
#include "sys/ResourceManager.h"
#include "sys/VarMac.h"
#include "sys/fnc.h"

#include "support/MsgBoxPictures.h"
#include "support/ScriptedDialogRunner.h"
#include "support/ScriptedMsgBox.h"
#include "support/TempDir.h"
#include "support/TempPrefsDir.h"
#include "support/UrlRecorder.h"

#include <cstring>
#include <string>
#include <vector>

namespace tvx::test
{

// The DSP part with the settings mix-in and the product's identity; hide_parameters answers as
// set.
class SetupDsp : public FakeDsp, public mppi::SettingDspMixin
{
public:
    SetupDsp() : FakeDsp(4) {}
    mppi::SettingMgr&       use_settings() override { return SettingDspMixin::use_settings(); }
    const mppi::SettingMgr& use_settings() const override
    {
        return SettingDspMixin::use_settings();
    }
    double get_property(const char* name_0) const override
    {
        if (std::strcmp(name_0, mppi::prop::HIDE_PARAMETERS) == 0) { return _hide_val; }
        if (std::strcmp(name_0, mppi::prop::PLUGIN_VERSION) == 0) { return 1.23; }
        return 0.0;
    }
    std::string get_string_property(const char* name_0) const override
    {
        if (std::strcmp(name_0, mppi::prop::PLUGIN_NAME) == 0) { return "Tessaron VX"; }
        if (std::strcmp(name_0, mppi::prop::MANUFACTURER) == 0) { return "Vantrel"; }
        return "";
    }

    double _hide_val = 1.0;
};

// The product's web addresses as the editor builds them: the maker's server, the jump page and
// the entry's action. Each call replaces the text of the previous one.
class SetupJump : public mppi::WebSiteJumpInterface
{
public:
    const char* get_url(Type type) override
    {
        _url = std::string(MAKER_WEB_SERVER_0) +
               "/jump.php?type=product&productid=117&version=291&skin=1";
        const std::string var = get_specific_var(type);
        if (!var.empty()) { _url += "&" + var; }
        return _url.c_str();
    }

    std::string _url;
};

// Everything the setup menu meets in an editor, headless: a DSP part with settings, the
// editor's host services with a MIDI manager over two fake inputs ("Keys A", "Pads B") and no
// output, four parameters bound to controls through meta-controls, the setup button in a
// window, scripted dialogs and message boxes (their pictures in a bundle of their own), URLs
// recorded, and the Preferences folder in a temporary place. The manager is initialised as the
// info strip does, unless told otherwise.
class SetupMenuRig
{
public:
    struct Config
    {
        bool   web_flag     = true;
        bool   nrpn_flag    = false;
        bool   updates_flag = false;
        bool   midi_flag    = true;
        bool   init_flag    = true;
        double hide_val     = 1.0;
    };

    SetupMenuRig() : SetupMenuRig(Config{}) {}
    explicit SetupMenuRig(const Config& cfg) : _mgr(cfg.web_flag, cfg.nrpn_flag)
    {
        write_msg_box_pictures(_dir.get_path() + "/T.bundle");
        sys::VarMac::use_instance().set_plugin_path(_dir.get_path() + "/T.bundle");
        sys::ResourceManager::use_instance().set_resource_method(
            sys::ResourceManager::ResourceMethod_BUNDLE_SHARED_INDIVIDUAL_FILES);
        pengui::PersistentMouseSettings::get_instance().reset();

        _dsp._hide_val = cfg.hide_val;
        _gui.set_host(_host.use_host_gui());
        _gui.set_dsp(_dsp);
        if (cfg.midi_flag)
        {
            _sel.register_dev_list(_comp);
            _midi.connect_obj(_client, _dsp, _sel, _cmd);
            _midi.init();
            _midi.use_persistent_midi_settings().init("TessaronVX");
            _sel.init();
            _host.set_midi_mgr(&_midi);
        }
        _dsp.init_settings();

        _mcl.resize(4);
        for (int i = 0; i < 4; ++i)
        {
            _listener_arr[i].set_host(_host.use_host_gui());
            _listener_arr[i].associate_param(i, _dsp.get_param_ref(i));
            _mcl[i].connect(_ctrl_arr[i], _listener_arr[i]);
        }
        _button.set_transition_time(0);
        _window.set_ctrl_group_root(_group);
        _group.push_back(_button);
        if (cfg.init_flag) { init(cfg.updates_flag); }
    }
    SetupMenuRig(const SetupMenuRig&)            = delete;
    SetupMenuRig& operator=(const SetupMenuRig&) = delete;

    int init(bool updates_flag = false)
    {
        return _mgr.init(_gui, _mcl, _button, _jump, updates_flag);
    }

    // One pop-up of the menu, answered by the script given (a path of labels), or dismissed.
    // Returns the lines shown.
    std::vector<std::string> pop_up(std::vector<std::string> path = {})
    {
        if (path.empty()) { presenter().dismiss_next(); }
        else { presenter().choose_path(std::move(path)); }
        const size_t before = presenter().get_shown().size();
        _mgr.display_menu();
        if (presenter().get_shown().size() == before) { return {}; }
        return presenter().get_shown().back().line_arr;
    }
    // The same through a press of the setup button.
    void press_button()
    {
        const pengui::Coord2D p(1, 1);
        pengui::MouseClick    m(pengui::Rect(p, pengui::Coord2D(1, 1)), p,
                                pengui::MouseMessage::PRIMARY, pengui::MouseMessage::NO_KEY,
                                pengui::MouseMessage::RELEASED);
        _button.send_message(m);
    }
    // A mouse press on parameter i's control makes it the learn candidate.
    void press_param(int i)
    {
        const pengui::Coord2D p(0, 0);
        pengui::MouseClick    m(pengui::Rect(p, pengui::Coord2D(1, 1)), p,
                                pengui::MouseMessage::PRIMARY, pengui::MouseMessage::NO_KEY,
                                pengui::MouseMessage::RELEASED);
        _ctrl_arr[i].send_message(m);
    }
    pengui::HeadlessMenuPresenter& presenter() { return _backend.use_headless_menu_presenter(); }

    // Title, then each text line, of every message box shown since the last call.
    std::vector<std::vector<std::string>> take_boxes()
    {
        std::vector<std::vector<std::string>> res = _box.get_boxes();
        _box._record_arr.clear();
        return res;
    }
    mppi::SettingAutoload& autoload() { return *_dsp.use_settings().use_autoload(); }
    std::string file(const std::string& name) const { return _dir.get_path() + "/" + name; }

    TempPrefsDir                _prefs;
    TempDir                     _dir{"tvx_setup"};
    ScriptedMsgBox              _box;
    ScriptedDialogRunner        _dialogs;
    UrlRecorder                 _urls;
    SetupDsp                    _dsp;
    TestHost                    _host{_dsp};
    FakeGui                     _gui;
    mppi::MidiReceiverInterface _client;
    FakePluginCmd               _cmd;
    FakeDevComp                 _comp{{"Keys A", "Pads B"}};
    mppi::MidiDevSelDispatcher  _sel;
    mppi::MidiMgr               _midi;
    mppi::MetaControlList       _mcl;
    RecordingControl            _ctrl_arr[4];
    mppi::ListenerBase          _listener_arr[4];
    pengui::HeadlessBackend     _backend;
    pengui::WindowMachO         _window{pengui::Coord2D(602, 402), _backend};
    pengui::CtrlGroupItem       _group;
    pengui::PushButton          _button;
    SetupJump                   _jump;
    mppi::SetupMgr              _mgr;
};

}  // namespace tvx::test
