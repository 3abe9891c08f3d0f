#pragma once

namespace mppi
{

class BankManager;
class DspInterface;
class HostGuiInterface;

// The plug-in's editor as the host adapter and the DSP part see it. Everything runs on the host's
// main thread; writes made on other threads reach the editor through queues of the DSP part.
class GuiInterface
{
public:
    virtual ~GuiInterface() = default;

    virtual int  init()              = 0;  // 0 on success
    virtual void set_default_state() = 0;  // the product's editor builds its controls here
    virtual void restore()           = 0;  // undoes init

    virtual HostGuiInterface* get_host() const                 = 0;
    virtual void              set_host(HostGuiInterface& host) = 0;
    virtual DspInterface*     get_dsp() const                  = 0;
    virtual void              set_dsp(DspInterface& dsp)       = 0;
    virtual void              set_msg_mgr_ptr(void* mgr_ptr)   = 0;  // host-specific handle
    virtual void*             get_msg_mgr_ptr() const          = 0;

    virtual void get_max_window_size(int& w, int& h) const = 0;
    virtual void get_window_size(int& w, int& h) const     = 0;
    // The window's open and close results.
    virtual int open(void* parent_ptr)                     = 0;
    virtual int close()                                    = 0;

    // A host parameter changed on the plug-in side: moves the control bound to it.
    virtual void set_param(int index, float val, int priority) = 0;
    virtual void set_hidden_param(int index, float val)        = 0;
    virtual void update_bank(const BankManager& bank)          = 0;
    virtual void set_tempo(float bpm)                          = 0;
    virtual void set_control_top_layer_pic(int index, int pic) = 0;
};

}  // namespace mppi
