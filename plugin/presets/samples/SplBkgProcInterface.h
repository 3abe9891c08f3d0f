#pragma once

#include "presets/samples/SplStatus.h"

class SampleLoadObj;
class SplProcBkgInterface;

// The DSP-side sample manager as the background part sees it: load results. [audio]
class SplBkgProcInterface
{
public:
    virtual ~SplBkgProcInterface() = default;

    // obj is set only with SplStatus_AVAILABLE; it stays owned by the loader.
    void report_sample_status(long id, SplStatus status, SampleLoadObj* obj_ptr)
    {
        do_report_sample_status(id, status, obj_ptr);
    }
    void connect_proc_to_bkg_interface(SplProcBkgInterface& bkg)
    {
        do_connect_proc_to_bkg_interface(bkg);
    }

protected:
    virtual void do_report_sample_status(long id, SplStatus status, SampleLoadObj* obj_ptr) = 0;
    virtual void do_connect_proc_to_bkg_interface(SplProcBkgInterface& bkg)                 = 0;
};
