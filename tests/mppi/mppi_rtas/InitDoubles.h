#pragma once

#include "ProbeDoubles.h"
#include "mppi/core/iface/HostGuiInterface.h"
#include "mppi/core/setting/SettingMgr.h"
#include "mppi/midi/MidiReceiverInterface.h"
#include "mppi/support/FakeGui.h"
#include "pengui/win/WindowMachO.h"

#include <functional>
#include <stdexcept>

namespace tvx::test
{

// How the parts built by init_dsp_factory and init_gui_factory answer their init.
struct InitSetup
{
    int  dsp_init_ret   = 0;
    bool dsp_init_throw = false;
    int  gui_init_ret   = 0;
};

inline InitSetup& use_init_setup()
{
    static InitSetup s;
    return s;
}

// A DSP part that takes MIDI and has settings, as the process's initialisation needs.
class InitDsp : public ProbeDsp, public mppi::MidiReceiverInterface
{
public:
    int init() override
    {
        ProbeDsp::init();
        if (use_init_setup().dsp_init_throw) { throw std::runtime_error("dsp went wrong"); }
        return use_init_setup().dsp_init_ret;
    }
    mppi::SettingMgr&       use_settings() override { return _settings; }
    const mppi::SettingMgr& use_settings() const override { return _settings; }

private:
    mppi::SettingMgr _settings;
};

// Called when an InitGui goes, if set.
inline std::function<void()>& use_gui_dtor_hook()
{
    static std::function<void()> hook;
    return hook;
}

// An editor that owns its host services and window, as the product's does.
class InitGui : public FakeGui
{
public:
    ~InitGui() override
    {
        if (use_gui_dtor_hook()) { use_gui_dtor_hook()(); }
        delete get_host();
        delete static_cast<pengui::WindowMachO*>(get_msg_mgr_ptr());
    }
    int init() override { return use_init_setup().gui_init_ret; }
};

inline mppi::DspInterface* init_dsp_factory() { return new InitDsp; }
inline mppi::GuiInterface* init_gui_factory() { return new InitGui; }

}  // namespace tvx::test
