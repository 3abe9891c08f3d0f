#pragma once

namespace mppi
{

class DspInterface;

// Work of the plug-in that must not run on the audio thread. The host calls process() from its
// idle time while the DSP part has asked for it (HostDspInterface::start_bkg_thread).
class BkgInterface
{
public:
    virtual ~BkgInterface() = default;

    void          process() { do_process(); }  // [main]
    DspInterface* get_dsp() const { return do_get_dsp(); }
    void          set_dsp(DspInterface& dsp) { do_set_dsp(dsp); }

protected:
    virtual void          do_process()                  = 0;
    virtual DspInterface* do_get_dsp() const            = 0;
    virtual void          do_set_dsp(DspInterface& dsp) = 0;
};

}  // namespace mppi
