#pragma once

#include "dsp/osc/SplLoadMonoData.h"

#include <functional>

namespace tvx::test
{

// Mip-mapped sample data filled directly, guard zones included, without the mip mapper:
// value(level, index) for every index from -529 to len(level) + 530.
class SampleFixture
{
public:
    using ValFnc = std::function<short(int level, long index)>;

    SampleFixture(long len, const ValFnc& fnc, long margin = 0) : _spl(margin, margin)
    {
        _spl.init(len);
        const dsp::SampleDataMip& d = _spl.data();
        for (int k = 0; k < dsp::SampleDataMip::NBR_LEVELS; ++k)
        {
            for (long i = -dsp::SampleDataMip::GUARD_BEFORE;
                 i < d.get_len(k) + dsp::SampleDataMip::GUARD_AFTER; ++i)
            {
                d.use_table(k)[i] = fnc(k, i);
            }
        }
    }

    const dsp::SampleDataMip& data() const { return _spl.data(); }

private:
    dsp::SplLoadMonoData<dsp::SampleDataMip> _spl;
};

}  // namespace tvx::test
