#pragma once

#include "presets/samples/SplStatus.h"

class SplGuiProcInterface;

// The editor as the DSP-side sample manager sees it. Called on the audio thread, so an
// implementation only records the values and raises a flag for its own timer. [audio]
class SplProcGuiInterface
{
public:
    enum GlobStatus : int
    {
        GlobStatus_OK     = 0,  // no sample of the table is FAILED
        GlobStatus_FAILED = 1   // at least one is
    };

    virtual ~SplProcGuiInterface() = default;

    void report_global_sample_status(GlobStatus status) { do_report_global_sample_status(status); }
    void report_osc_sample_status(int osc, long id, SplStatus status)
    {
        do_report_osc_sample_status(osc, id, status);
    }
    // path_0 may be null: the oscillator has no sample.
    void set_osc_sample(int osc, long id, const char* path_0)
    {
        do_set_osc_sample(osc, id, path_0);
    }
    void connect_gui_to_proc_interface(SplGuiProcInterface& proc)
    {
        do_connect_gui_to_proc_interface(proc);
    }

protected:
    virtual void do_report_global_sample_status(GlobStatus status)               = 0;
    virtual void do_report_osc_sample_status(int osc, long id, SplStatus status) = 0;
    virtual void do_set_osc_sample(int osc, long id, const char* path_0)         = 0;
    virtual void do_connect_gui_to_proc_interface(SplGuiProcInterface& proc)     = 0;
};
