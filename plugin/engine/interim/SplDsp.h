#pragma once

#include "presets/SplBkgProcInterface.h"

#include <atomic>

namespace dsp
{
class SplLoadMono;
}
namespace mppi
{
class DspInterface;
}
class SampleBanker;

// Interim DSP-side sample manager until the real one lands: it keeps its links to the loader
// and the background part, drains the background part's answers each block and counts them;
// it requests no load. check_events and the reports run on the audio thread.
class SplDsp : public SplBkgProcInterface
{
public:
    SplDsp(mppi::DspInterface& dsp, SampleBanker& banker) : _dsp(dsp), _banker(banker) {}
    ~SplDsp() override               = default;
    SplDsp(const SplDsp&)            = delete;
    SplDsp& operator=(const SplDsp&) = delete;

    void set_spl_loader(dsp::SplLoadMono& loader) noexcept { _loader_ptr = &loader; }
    void check_events() noexcept;  // [audio]
    void restore() noexcept;       // [main] forgets the loader and the background part

    dsp::SplLoadMono*    get_spl_loader() const noexcept { return _loader_ptr; }
    SplProcBkgInterface* get_bkg() const noexcept { return _bkg_ptr; }
    mppi::DspInterface&  use_dsp() const noexcept { return _dsp; }
    SampleBanker&        use_banker() const noexcept { return _banker; }
    int get_nbr_check() const noexcept { return _nbr_check.load(std::memory_order_relaxed); }
    int get_nbr_reports() const noexcept { return _nbr_reports; }

protected:
    void do_report_sample_status(long id, SplStatus status, SampleLoadObj* obj_ptr) override;
    void do_connect_proc_to_bkg_interface(SplProcBkgInterface& bkg) override { _bkg_ptr = &bkg; }

private:
    mppi::DspInterface&  _dsp;
    SampleBanker&        _banker;
    dsp::SplLoadMono*    _loader_ptr = nullptr;
    SplProcBkgInterface* _bkg_ptr    = nullptr;
    std::atomic<int>     _nbr_check{0};
    int                  _nbr_reports = 0;
};
