#pragma once

#include "dsp/osc/SampleData.h"
#include "dsp/osc/SplLoadMonoData.h"

// One loaded sample as the sample side hands it to the oscillators: 16-bit data at 8 mip
// levels and the file's own rate. The loading machinery (key, path, state, load) comes with the
// background loader; until then the data and rate are filled by whoever makes the object.
// Filled on the main thread, read by the audio thread once installed; it must outlive every
// oscillator it is installed in.
class SampleLoadObj
{
public:
    // Margins beyond the guard zones, so level buffers can be reused by slightly longer files.
    static constexpr long MARGIN_BEFORE = 1000;
    static constexpr long MARGIN_AFTER  = 1000;

    SampleLoadObj() noexcept : _sample_data(MARGIN_BEFORE, MARGIN_AFTER) {}
    virtual ~SampleLoadObj() = default;

    const dsp::SampleDataMip& use_sample_data() const noexcept { return _sample_data.data(); }
    dsp::SampleDataMip&       use_sample_data() noexcept { return _sample_data.data(); }
    float                     get_sample_freq() const noexcept { return _sample_freq; }

protected:
    dsp::SplLoadMonoData<dsp::SampleDataMip> _sample_data;
    float                                    _sample_freq = 0.f;  // Hz, 0 until loaded
};
