#pragma once

#include <array>

namespace dsp
{

// A short impulse sampled at 2^PHASE_BITS sub-sample phases: row p holds the NBR_TAPS taps of
// phase p, contiguous.
template <int NBR_TAPS, int PHASE_BITS, typename T> class WavetablePolyphaseData
{
public:
    static constexpr int NBR_TAPS_  = NBR_TAPS;
    static constexpr int NBR_PHASES = 1 << PHASE_BITS;
    static constexpr int TABLE_LEN  = NBR_TAPS * NBR_PHASES;

    const T* use_row(int phase) const noexcept { return &_data[phase * NBR_TAPS]; }
    void     set(int phase, int tap, T val) noexcept { _data[phase * NBR_TAPS + tap] = val; }

private:
    std::array<T, TABLE_LEN> _data = {};
};

}  // namespace dsp
