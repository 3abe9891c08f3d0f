// Standard MIDI Files as tvx-host reads them: a damaged file is refused with SmfError, never read
// past its end; the times of what is accepted are finite and in order, and so is its tempo map.
#include "SmfReader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try
    {
        const host::MidiSong song = host::SmfReader::read_song(data, size);
        double               prev = 0;
        for (const auto& e : song.events)
        {
            if (!std::isfinite(e.time_s) || e.time_s < prev || e.bytes.empty()) { std::abort(); }
            prev = e.time_s;
        }
        // The tempo map a host is given: finite, positive tempos in time order.
        prev = 0;
        for (const auto& t : song.tempos)
        {
            if (!std::isfinite(t.time_s) || t.time_s < prev || !std::isfinite(t.bpm) || t.bpm <= 0)
            {
                std::abort();
            }
            prev = t.time_s;
        }
    }
    catch (const host::SmfError&)
    {
    }
    return 0;
}
