#pragma once

#include "FakeMidiDevices.h"
#include "basic/LockFreeBuffer.h"
#include "mppi/core/prog/BankManager.h"
#include "mppi/core/iface/HostDspInterface.h"
#include "mppi/core/iface/HostGuiInterface.h"
#include "mppi/param/ParamPriorityList.h"
#include "mppi/support/FakeGui.h"

#include <map>
#include <string>
#include <vector>

namespace mppi
{
class DspInterface;
class GuiInterface;
}  // namespace mppi

namespace tvx::test
{

class TestHost;

// Both host services answer the arbitration and single-parameter writes the same way: each maps
// one to one onto the command interface.
template <typename Base> class CmdMapped : public Base
{
public:
    CmdMapped(mppi::PluginCmdInterface& cmd, TestHost& host) : _cmd(cmd), _host(host) {}

    bool is_param_free(int index, int priority) override
    {
        return _cmd.is_param_free(index, priority);
    }
    bool reserve_param(int index, int priority) override
    {
        return _cmd.reserve_param(index, priority);
    }
    void release_param(int index, int priority) override { _cmd.release_param(index, priority); }
    bool set_param(int index, float val, int priority) override
    {
        return _cmd.set_param_pi_and_host(index, val, priority);
    }

protected:
    mppi::PluginCmdInterface& _cmd;
    TestHost&                 _host;
};

// The DSP part's host services: parameter and program writes map one to one onto a command
// interface; everything else is the test host's.
class TestHostDsp : public CmdMapped<mppi::HostDspInterface>
{
public:
    using CmdMapped::CmdMapped;

    int            init() override { return 0; }
    double         get_property(const char* name_0) const override;
    void           get_time_info(mppi::TimeInfo&) const override {}
    bool           is_input_connected(int pin, int chn) const override;
    bool           is_output_connected(int pin, int chn) const override;
    mppi::MidiMgr* use_midi_interface() override;
    void           set_param_host_only(int index, float val, int priority) override
    {
        _cmd.set_param_host(index, val, priority);
    }
    bool set_param_pi_only(int index, float val, int priority) override
    {
        return _cmd.set_param_pi(index, val, priority);
    }
    void set_program(const mppi::ProgramSlot& prog, int priority) override
    {
        _cmd.set_program_pi_and_host(prog, priority, false, true);
    }
    const int* use_param_reorder() override { return nullptr; }
    void       update_bank(const mppi::BankManager& bank) override;
    bool visit_pending_bank(const std::function<void(const mppi::BankManager&)>& fnc) override;

protected:
    int         do_start_bkg_thread() override;
    void        do_stop_bkg_thread() override;
    std::string do_get_plugin_dir() override;
};

// The editor's host services, mapped the same way.
class TestHostGui : public CmdMapped<mppi::HostGuiInterface>
{
public:
    using CmdMapped::CmdMapped;

    void        init() override {}
    double      get_property(const char* name_0) const override;
    std::string get_string_property(const char* name_0) const override;
    void        set_program(const mppi::ProgramSlot& prog, int priority) override
    {
        _cmd.set_program_pi_and_host(prog, priority, false, false);
    }
    void           update_dsp_bank(const mppi::BankManager& bank) override;
    int            resize_window(int, int) override { return 0; }
    std::string    get_plugin_dir() override;
    mppi::MidiMgr* use_midi_interface() override;
};

// A headless host adapter for tests of the plug-in core: it wires a DSP part and an optional
// editor as the adapter does, arbitrates writes with the write-priority list on the program's
// clock (install a ManualClock to step it), records what reaches the editor and the host, hands
// banks to the DSP part through the two-slot buffer and pumps the background part on idle().
class TestHost : public FakePluginCmd
{
public:
    explicit TestHost(mppi::DspInterface& dsp, mppi::GuiInterface* gui_ptr = nullptr);
    TestHost(const TestHost&)            = delete;
    TestHost& operator=(const TestHost&) = delete;

    // The adapter's command interface.
    bool is_param_free(int index, int priority) override;
    bool reserve_param(int index, int priority) override;
    void release_param(int index, int priority) override;
    bool set_param_pi(long index, float val, int priority) override;
    void set_param_host(long index, float val, int priority) override;
    bool set_param_pi_and_host(long index, float val, int priority) override;
    void set_program_pi_and_host(const mppi::ProgramSlot& prog, int priority, bool flag_1,
                                 bool flag_2) override;

    mppi::HostDspInterface&  use_host_dsp() noexcept { return _host_dsp; }
    mppi::HostGuiInterface&  use_host_gui() noexcept { return _host_gui; }
    mppi::ParamPriorityList& use_priority_list() noexcept { return _priority_list; }
    mppi::DspInterface&      use_dsp() noexcept { return _dsp; }
    mppi::GuiInterface*      use_gui() noexcept { return _gui_ptr; }
    // An editor linked after construction (by the caller, in the adapter's order): from here on
    // the host's writes reach its set_param. Null unlinks it.
    void set_gui(mppi::GuiInterface* gui_ptr) noexcept { _gui_ptr = gui_ptr; }

    void           set_midi_mgr(mppi::MidiMgr* mgr_ptr) noexcept { _midi_ptr = mgr_ptr; }
    mppi::MidiMgr* use_midi_mgr() noexcept { return _midi_ptr; }
    // Channel counts of the instance; the second channel is connected unless the count is 1.
    void set_nbr_chn(int nbr_in, int nbr_out) noexcept { _nbr_in = nbr_in, _nbr_out = nbr_out; }
    int  get_nbr_in_chn() const noexcept { return _nbr_in; }
    int  get_nbr_out_chn() const noexcept { return _nbr_out; }

    // Background processing is a flag tested by the idle pump, not a thread.
    void start_bkg_thread() noexcept { _bkg_flag = true; }
    void stop_bkg_thread() noexcept { _bkg_flag = false; }
    bool is_bkg_running() const noexcept { return _bkg_flag; }
    // Runs the DSP part's background part when asked for; true when it ran.
    bool idle();

    // Bank hand-over: both publish into the shared buffer; the DSP side also shows the bank in
    // the editor first.
    void update_bank_from_gui(const mppi::BankManager& bank);
    void update_bank_from_dsp(const mppi::BankManager& bank);
    // The bank the adapter loads before the parts run: the first render hands it to the DSP
    // part.
    void load_factory_bank(const mppi::BankManager& bank) { _shared_bank.init(bank); }
    // The first step of a render: a pending bank goes to the DSP part.
    void                                      render();
    basic::LockFreeBuffer<mppi::BankManager>& use_shared_bank() noexcept { return _shared_bank; }

    // Local library folder + "Vantrel/TessaronVX".
    std::string get_plugin_dir() const;

    // The answers of both host services; a property set here overrides the default answer.
    double      get_dsp_property(const char* name_0) const;
    double      get_gui_property(const char* name_0) const;
    std::string get_gui_string_property(const char* name_0) const;
    void        set_property(const std::string& name, double val) { _prop_map[name] = val; }
    void        set_string_property(const std::string& name, const std::string& txt)
    {
        _string_prop_map[name] = txt;
    }

    struct ProgramCall
    {
        int  _priority = 0;
        bool _flag_1   = false;
        bool _flag_2   = false;
    };

    std::vector<ParamCall>   _host_report_arr;   // values that reached the host's controls
    std::vector<ParamCall>   _pi_write_arr;      // granted set_param_pi writes
    std::vector<ProgramCall> _program_call_arr;  // set_program_pi_and_host calls

private:
    mppi::DspInterface&                      _dsp;
    mppi::GuiInterface*                      _gui_ptr = nullptr;
    TestHostDsp                              _host_dsp;
    TestHostGui                              _host_gui;
    mppi::ParamPriorityList                  _priority_list;
    basic::LockFreeBuffer<mppi::BankManager> _shared_bank;
    mppi::MidiMgr*                           _midi_ptr = nullptr;
    int                                      _nbr_in   = 2;
    int                                      _nbr_out  = 2;
    bool                                     _bkg_flag = false;
    std::map<std::string, double>            _prop_map;
    std::map<std::string, std::string>       _string_prop_map;
};

}  // namespace tvx::test
