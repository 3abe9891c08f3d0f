#pragma once

#include "editor/ZDMalvarinGui.h"
#include "editor/ZDMalvarinGuiData.h"
#include "engine/DspRig.h"

#include "pengui/headless/HeadlessBackend.h"
#include "pengui/win/WindowMachO.h"
#include "support/ManualClock.h"
#include "support/ScriptedDialogRunner.h"
#include "support/ScriptedMsgBox.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tvx::test
{

// An editor on the real DSP part, linked in the host adapter's order: host services (owned by
// the editor), the DSP part's link, the DSP part, a headless window (owned by the editor), the
// size query; then init and set_default_state unless told otherwise. The bundle holds the
// pictures and fonts the build made. The clock is manual; dialogs and message boxes answer from
// scripts. Restored and destroyed in the adapter's order.
struct EditorRig
{
    ManualClock                    _clock;
    DspRig                         _rig;
    ScriptedDialogRunner           _dialogs;
    ScriptedMsgBox                 _msg_box;
    pengui::HeadlessBackend        _backend;
    std::unique_ptr<ZDMalvarinGui> _gui_uptr   = std::make_unique<ZDMalvarinGui>();
    pengui::WindowMachO*           _window_ptr = nullptr;  // owned by the editor
    pengui::HostWindow             _host_window;
    std::vector<std::string>       _step_arr;
    bool                           _init_flag = false;

    enum Stage
    {
        Stage_LINKED,
        Stage_INIT,
        Stage_BUILT
    };

    // gui_uptr: an editor of a derived class, in place of the plain one.
    explicit EditorRig(Stage stage = Stage_BUILT, std::unique_ptr<ZDMalvarinGui> gui_uptr = {})
    {
        if (gui_uptr) { _gui_uptr = std::move(gui_uptr); }
        const std::string res = _rig._dir.get_path() + "/T.bundle/Contents/Resources";
        std::filesystem::create_directory_symlink(
            std::string(TVX_BUNDLE_DIR) + "/Contents/Resources/apic2", res + "/apic2");
        _host_window.global_bounds = pengui::Rect(100, 100, 702, 502);
        _gui_uptr->set_step_observer([this](const char* s) { _step_arr.emplace_back(s); });
        link();
        if (stage >= Stage_INIT) { init(); }
        if (stage >= Stage_BUILT) { gui().set_default_state(); }
    }

    ~EditorRig()
    {
        if (_init_flag) { gui().restore(); }
        _rig.host().set_gui(nullptr);
        _gui_uptr.reset();
    }

    EditorRig(const EditorRig&)            = delete;
    EditorRig& operator=(const EditorRig&) = delete;

    void link()
    {
        TestHost& host = _rig.host();
        gui().set_host(*new TestHostGui(host, host));
        dsp().set_gui(gui());
        gui().set_dsp(dsp());
        _window_ptr = new pengui::WindowMachO(pengui::Coord2D(602, 402), _backend);
        gui().set_msg_mgr_ptr(_window_ptr);
        int w = 0;
        int h = 0;
        gui().get_max_window_size(w, h);
        host.set_gui(&gui());
    }

    int init()
    {
        _init_flag = true;
        return gui().init();
    }

    int open() { return gui().open(&_host_window); }
    // One turn of the window's event loop at the clock's time: timers due, idle pass.
    void pump() { _backend.pump(*_window_ptr); }
    // Advances the clock by dt, nbr times, with a pump after each step.
    void run(double dt, int nbr)
    {
        for (int i = 0; i < nbr; ++i)
        {
            _clock.advance(dt);
            pump();
        }
    }

    ZDMalvarinGui&       gui() { return *_gui_uptr; }
    ZDMalvarinGuiData&   data() { return _gui_uptr->use_data(); }
    ZDMalvarinDsp&       dsp() { return _rig.dsp(); }
    TestHost&            host() { return _rig.host(); }
    pengui::WindowMachO& window() { return *_window_ptr; }
};

}  // namespace tvx::test
