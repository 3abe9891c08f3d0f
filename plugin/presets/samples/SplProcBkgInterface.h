#pragma once

namespace dsp
{
class SplLoadObjInfo;
}

class SplBkgProcInterface;

// The background part as the DSP-side sample manager sees it. Every call only pushes to or
// drains the loader's lock-free port rings. [audio]
class SplProcBkgInterface
{
public:
    virtual ~SplProcBkgInterface() = default;

    // The description sent to the loader; paths in portable form.
    const dsp::SplLoadObjInfo* load(long id, const char* path_0, int chn)
    {
        return do_load(id, path_0, chn);
    }
    void dispose(long id) { do_dispose(id); }
    void check_events() { do_check_events(); }
    void connect_bkg_to_proc_interface(SplBkgProcInterface& proc)
    {
        do_connect_bkg_to_proc_interface(proc);
    }

protected:
    virtual const dsp::SplLoadObjInfo* do_load(long id, const char* path_0, int chn) = 0;
    virtual void                       do_dispose(long id)                           = 0;
    virtual void                       do_check_events()                             = 0;
    virtual void do_connect_bkg_to_proc_interface(SplBkgProcInterface& proc)         = 0;
};
