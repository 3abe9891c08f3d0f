#pragma once

#include "FakeDsp.h"
#include "mppi/core/iface/BkgInterface.h"
#include "mppi/core/iface/HostDspInterface.h"
#include "mppi/core/iface/PropertyName.h"

#include <cstring>
#include <stdexcept>

namespace tvx::test
{

// What a DSP part built by probe_dsp_factory looks like and does.
struct ProbeSetup
{
    int    nbr_in_pin       = 0;
    int    in_chn           = 2;
    int    out_chn          = 2;
    double can_mono         = 1.0;
    int    throw_in_init    = 0;  // 1: std::runtime_error "init failed", 2: an int
    bool   throw_in_restore = false;
};

struct ProbeTrace
{
    int  nbr_made       = 0;
    int  nbr_deleted    = 0;
    int  nbr_mono_asked = 0;
    bool bkg_linked     = false;
};

inline ProbeSetup& use_probe_setup()
{
    static ProbeSetup s;
    return s;
}
inline ProbeTrace& use_probe_trace()
{
    static ProbeTrace t;
    return t;
}

// A DSP part with the pins and "can_mono" of the current case. Like the product's DSP part it
// owns the host services given to set_host, asks them to start the background step and for the
// plug-in folder in init, and to stop in restore.
class ProbeDsp : public FakeDsp
{
public:
    ProbeDsp() : FakeDsp(4), _setup(use_probe_setup()), _in_pin(_setup.in_chn), _out_pin(_setup.out_chn)
    {
        ++use_probe_trace().nbr_made;
    }
    ~ProbeDsp() override
    {
        delete get_host();
        ++use_probe_trace().nbr_deleted;
    }

    int init() override
    {
        get_host()->start_bkg_thread();
        get_host()->get_plugin_dir();
        if (_setup.throw_in_init == 1) { throw std::runtime_error("init failed"); }
        if (_setup.throw_in_init == 2) { throw 7; }
        return 0;
    }
    void restore() override
    {
        get_host()->stop_bkg_thread();
        if (_setup.throw_in_restore) { throw std::runtime_error("restore failed"); }
    }
    int                      get_nbr_in_pin() const override { return _setup.nbr_in_pin; }
    const mppi::PinProperty& get_input_pin_prop(int) const override { return _in_pin; }
    int                      get_nbr_out_pin() const override { return 1; }
    const mppi::PinProperty& get_output_pin_prop(int) const override { return _out_pin; }
    double                   get_property(const char* name_0) const override
    {
        if (std::strcmp(name_0, mppi::prop::CAN_MONO) == 0)
        {
            ++use_probe_trace().nbr_mono_asked;
            return _setup.can_mono;
        }
        return FakeDsp::get_property(name_0);
    }

private:
    const ProbeSetup   _setup;
    mppi::PinProperty _in_pin;
    mppi::PinProperty _out_pin;
};

class ProbeBkg : public mppi::BkgInterface
{
protected:
    void                do_process() override {}
    mppi::DspInterface* do_get_dsp() const override { return _dsp_ptr; }
    void                do_set_dsp(mppi::DspInterface& dsp) override
    {
        _dsp_ptr                     = &dsp;
        use_probe_trace().bkg_linked = true;
    }

private:
    mppi::DspInterface* _dsp_ptr = nullptr;
};

inline mppi::DspInterface* probe_dsp_factory() { return new ProbeDsp; }
inline mppi::DspInterface* null_dsp_factory() { return nullptr; }
inline mppi::BkgInterface* probe_bkg_factory() { return new ProbeBkg; }
inline mppi::BkgInterface* throwing_bkg_factory() { throw std::runtime_error("no background"); }

}  // namespace tvx::test
