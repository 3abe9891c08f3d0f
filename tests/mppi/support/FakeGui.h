/*
 * Stands in for the plug-in's editor in tests: calls from the host or the DSP part are stored in
 * public members, which a test reads afterwards. Parameter writes and top layer pictures are
 * appended in call order, while bank, tempo, open state and the host, DSP and message manager
 * pointers keep only the latest value. No window is created, and the sizes are fixed.
 */
#pragma once

#include "mppi/core/iface/GuiInterface.h"
#include "mppi/core/prog/BankManager.h"

#include <utility>
#include <vector>

namespace tvx::test
{

// One parameter write as a part or the host received it.
struct ParamCall
{
    long  _index    = 0;
    float _val      = 0;
    int   _priority = 0;

    // The defaulted comparison lets a test compare whole call lists at once; _val is compared
    // exactly.
    bool operator==(const ParamCall&) const = default;
};

// An editor that records what the host and the DSP part tell it.
class FakeGui : public mppi::GuiInterface
{
public:
    int                     init() override { return 0; }
    void                    set_default_state() override {}
    void                    restore() override {}
    mppi::HostGuiInterface* get_host() const override { return _host_ptr; }
    // Only the address is kept, so the host must outlive its use here.
    void                    set_host(mppi::HostGuiInterface& host) override { _host_ptr = &host; }
    mppi::DspInterface*     get_dsp() const override { return _dsp_ptr; }
    void                    set_dsp(mppi::DspInterface& dsp) override { _dsp_ptr = &dsp; }
    void                    set_msg_mgr_ptr(void* mgr_ptr) override { _msg_mgr_ptr = mgr_ptr; }
    void*                   get_msg_mgr_ptr() const override { return _msg_mgr_ptr; }
    void                    get_max_window_size(int& w, int& h) const override { w = 640, h = 480; }
    void                    get_window_size(int& w, int& h) const override { w = 640, h = 480; }
    int                     open(void*) override
    {
        _open_flag = true;
        return 0;
    }
    int close() override
    {
        _open_flag = false;
        return 0;
    }
    void set_param(int index, float val, int priority) override
    {
        _param_call_arr.push_back({index, val, priority});
    }
    // Hidden parameters leave no trace, so a test cannot tell from this object whether they were
    // sent.
    void set_hidden_param(int, float) override {}
    // The counter shows repeated updates even when the bank's content is the same.
    void update_bank(const mppi::BankManager& bank) override
    {
        _bank = bank;
        ++_nbr_bank_update;
    }
    void set_tempo(float bpm) override { _tempo = bpm; }
    void set_control_top_layer_pic(int index, int pic) override
    {
        _top_layer_pic_arr.push_back({index, pic});
    }

    std::vector<ParamCall>           _param_call_arr;
    std::vector<std::pair<int, int>> _top_layer_pic_arr;  // parameter index, picture
    mppi::BankManager                _bank;
    int                              _nbr_bank_update = 0;
    float                            _tempo           = 0;
    bool                             _open_flag       = false;
    mppi::HostGuiInterface*          _host_ptr        = nullptr;
    mppi::DspInterface*              _dsp_ptr         = nullptr;
    void*                            _msg_mgr_ptr     = nullptr;
};

}  // namespace tvx::test
