// Standard MIDI Files as tvx-host reads them: a damaged file is refused with SmfError, never read
// past its end; the times of what is accepted are finite and in order, every message has bytes
// that lie in the song, and so is its tempo map.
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
        uint64_t             sum  = 0;  // of every message byte, so each is read
        for (size_t i = 0; i < song.messages.size(); ++i)
        {
            const host::MidiMessage& m = song.messages[i];
            if (!std::isfinite(m.time_s) || m.time_s < prev || m.len == 0) { std::abort(); }
            // AddressSanitizer sees a byte that lies outside the song.
            const uint8_t* p = song.messages.bytes_of(m);
            for (uint32_t k = 0; k < m.len; ++k) { sum += p[k]; }
            prev = m.time_s;
        }
        // A message's bytes come from the file: at most two for each file byte.
        if (sum > 2u * 255u * uint64_t(size)) { std::abort(); }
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
