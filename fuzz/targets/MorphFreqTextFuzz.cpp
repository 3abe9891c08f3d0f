// The stored "malvarin_quality" text: whatever it holds, a value that is taken is finite and
// inside the write-rate range, and a morph ticked at that rate writes a bounded number of times.
#include "mppi/core/morph/PMorpher.h"
#include "mppi/core/morph/PMorpherDspPart.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string txt(reinterpret_cast<const char*>(data), size);  // may hold NULs
    float             freq = 10000.f;
    if (mppi::PMorpherDspPart::parse_param_change_freq(txt, 10000.f, 30000.f, freq))
    {
        if (!std::isfinite(freq) || freq < 10000.f || freq > 30000.f) { __builtin_trap(); }
    }
    else if (freq != 10000.f) { __builtin_trap(); }  // untouched when nothing was read

    mppi::PMorpher morpher;
    morpher.set_sample_freq(42000.f);
    morpher.set_param_change_freq(freq);
    const int count = morpher.compute_count(64);
    if (count < 0 || count > 64) { __builtin_trap(); }  // 30000 / 42000 x 64 < 46
    return 0;
}
