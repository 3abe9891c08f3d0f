/*
 * Builds a MIDI file in memory, taking format, division and track bytes as given, so a caller can
 * make damaged files as well as good ones; end-of-track events must be in the track bytes.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tvx::test
{

// Standard MIDI File bytes for tests: a header, then tracks given as their raw event bytes.
inline std::vector<uint8_t> smf_bytes(uint16_t format, uint16_t division,
                                      std::initializer_list<std::vector<uint8_t>> tracks)
{
    // Fields are big-endian: division 96 gives 0, 96. The track count has only its low byte
    // filled, at offset 11, so it holds up to 255.
    std::vector<uint8_t> f = {'M',
                              'T',
                              'h',
                              'd',
                              0,
                              0,
                              0,
                              6,
                              uint8_t(format >> 8),
                              uint8_t(format),
                              0,
                              uint8_t(tracks.size()),
                              uint8_t(division >> 8),
                              uint8_t(division)};
    for (const auto& t : tracks)
    {
        const uint32_t len = uint32_t(t.size());
        // The length counts the event bytes alone, without these 8.
        f.insert(f.end(), {'M', 'T', 'r', 'k', uint8_t(len >> 24), uint8_t(len >> 16),
                           uint8_t(len >> 8), uint8_t(len)});
        f.insert(f.end(), t.begin(), t.end());
    }
    return f;
}

}  // namespace tvx::test
