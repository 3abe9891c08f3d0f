// Standard MIDI Files as tvx-host reads them: a damaged file is refused with SmfError, never read
// past its end; the times of what is accepted are finite and in order.
#include "SmfReader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try
    {
        const auto events = host::SmfReader::read(data, size);
        double     prev   = 0;
        for (const auto& e : events)
        {
            if (!std::isfinite(e.time_s) || e.time_s < prev || e.bytes.empty()) { std::abort(); }
            prev = e.time_s;
        }
    }
    catch (const host::SmfError&)
    {
    }
    return 0;
}
