#pragma once

#include <atomic>

namespace mppi
{
class BankManager;
}
class SplDsp;

// Interim sample banker until the real one lands: it is told its sample manager and counts the
// banks reported to it; it loads nothing. reports_new_bank runs on the audio thread.
class SampleBanker
{
public:
    SampleBanker()                               = default;
    virtual ~SampleBanker()                      = default;
    SampleBanker(const SampleBanker&)            = delete;
    SampleBanker& operator=(const SampleBanker&) = delete;

    void    set_dsp(SplDsp& spl_dsp) noexcept { _spl_dsp_ptr = &spl_dsp; }
    SplDsp* get_dsp() const noexcept { return _spl_dsp_ptr; }
    void    reports_new_bank(const mppi::BankManager& bank) noexcept;  // [main, audio]
    int     get_nbr_reports() const noexcept { return _nbr_reports.load(); }
    int     get_last_nbr_prog() const noexcept { return _last_nbr_prog.load(); }

private:
    SplDsp*          _spl_dsp_ptr = nullptr;
    std::atomic<int> _nbr_reports{0};
    std::atomic<int> _last_nbr_prog{0};
};
