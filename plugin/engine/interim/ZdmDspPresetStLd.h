#pragma once

#include <atomic>

namespace mppi
{
class DspInterface;
class ProgramSlot;
}  // namespace mppi

// Interim DSP-side program store until the real one with its preset codec lands: a program is
// the 1216 normalised parameter values and an extra-byte area of the product's size, all zero.
// Runs on the main thread (host chunk, editor) while the audio thread may read the values.
class ZdmDspPresetStLd
{
public:
    static constexpr int  NBR_PARAM       = 1216;
    static constexpr long EXTRA_BYTE_SIZE = 16788;

    explicit ZdmDspPresetStLd(mppi::DspInterface& dsp) : _dsp(dsp) {}
    virtual ~ZdmDspPresetStLd()                          = default;
    ZdmDspPresetStLd(const ZdmDspPresetStLd&)            = delete;
    ZdmDspPresetStLd& operator=(const ZdmDspPresetStLd&) = delete;

    int  init() { return 0; }
    void restore() noexcept { _pending_flag.store(false); }

    void get_program(mppi::ProgramSlot& prog) const;
    // Values that differ from the stored ones (NaN counting as different) are written and
    // notified; equal ones are skipped. A value that is not finite becomes the parameter's
    // default, others are held to [0, 1].
    void set_program(const mppi::ProgramSlot& prog);

    bool is_pending() const noexcept { return _pending_flag.load(); }

private:
    mppi::DspInterface& _dsp;
    std::atomic<bool>   _pending_flag{false};
};
