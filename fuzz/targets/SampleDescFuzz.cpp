// The factory sample description: any text either gives a clear error and no entries, or entries
// whose every field is within the bounds the generator relies on (sizes, rates, band limits), so
// rendering them cannot allocate without bound or index outside its tables.
#include "samples/SampleDesc.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string                  text(reinterpret_cast<const char*>(data), size);
    std::vector<samplegen::SampleDesc> arr;
    std::string                        err;
    if (!samplegen::read_sample_desc(text, arr, err))
    {
        if (!arr.empty() || err.rfind("line ", 0) != 0) { std::abort(); }
        return 0;
    }
    std::int64_t total = 0;
    for (const auto& d : arr)
    {
        total += d.get_wav_bytes();
        const bool ok = samplegen::is_valid_sample_name(d.name) && d.frames >= 64 &&
                        d.frames <= 4 * std::int64_t(d.rate) &&
                        (d.channels == 1 || d.channels == 2);
        if (!ok) { std::abort(); }
        for (int c = 0; c < d.channels; ++c)
        {
            for (const auto& p : d.spectrum_arr[c].partial_arr)
            {
                const double bin = p.ratio * double(d.get_fundamental_bin());
                if (bin < 0.5 || bin >= double(d.frames) / 2.0) { std::abort(); }
            }
        }
    }
    if (total >= samplegen::kMaxSetBytes) { std::abort(); }
    return 0;
}
