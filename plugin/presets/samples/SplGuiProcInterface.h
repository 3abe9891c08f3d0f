#pragma once

class SplProcGuiInterface;

// The DSP-side sample manager as the editor sees it: requests queued for the audio thread.
// [gui]
class SplGuiProcInterface
{
public:
    virtual ~SplGuiProcInterface() = default;

    void rescan_sample(long id) { do_rescan_sample(id); }
    void rescan_all_bad_samples() { do_rescan_all_bad_samples(); }
    // A null or empty path clears the oscillator; paths in portable form.
    void set_sample(int osc, long id, const char* path_0) { do_set_sample(osc, id, path_0); }
    void connect_proc_to_gui_interface(SplProcGuiInterface& gui)
    {
        do_connect_proc_to_gui_interface(gui);
    }

protected:
    virtual void do_rescan_sample(long id)                                  = 0;
    virtual void do_rescan_all_bad_samples()                                = 0;
    virtual void do_set_sample(int osc, long id, const char* path_0)        = 0;
    virtual void do_connect_proc_to_gui_interface(SplProcGuiInterface& gui) = 0;
};
