#pragma once

#include "SampleObjDouble.h"

#include "dsp/osc/SampleData.h"

#include <cmath>
#include <functional>
#include <numbers>

namespace tvx::test
{

using SampleValFnc = std::function<short(int level, long index)>;

// A sample filled in memory, guard zones included, as the loader will deliver it.
class SampleDouble : public MemorySampleObj
{
public:
    SampleDouble(long len, float fs, const SampleValFnc& fnc)
    {
        _sample_freq = fs;
        _sample_data.init(len);
        const dsp::SampleDataMip& d = use_sample_data();
        for (int k = 0; k < dsp::SampleDataMip::NBR_LEVELS; ++k)
        {
            for (long i = -dsp::SampleDataMip::GUARD_BEFORE;
                 i < d.get_len(k) + dsp::SampleDataMip::GUARD_AFTER; ++i)
            {
                d.use_table(k)[i] = fnc(k, i);
            }
        }
    }
};

// Sine of period `period` level-0 frames; level k holds every 2^k-th value.
inline SampleValFnc sample_sine(double period, double amp = 8000)
{
    return [=](int level, long i)
    {
        const double x = double(i) * double(1L << level);
        return static_cast<short>(std::lround(amp * std::sin(2 * std::numbers::pi * x / period)));
    };
}

inline SampleValFnc sample_zero()
{
    return [](int, long) { return short(0); };
}

}  // namespace tvx::test
