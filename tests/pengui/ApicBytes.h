#pragma once

// Raw "apic2" resources for the reader's tests: any header, however wrong, and a body.

#include <cstdint>
#include <cstring>
#include <vector>

namespace pengui::test
{

struct ApicHeader
{
    uint32_t flag      = 1;
    int32_t  hdr_size  = 36;
    uint32_t type      = 0;
    int32_t  depth     = 24;
    int32_t  width     = 2;
    int32_t  height    = 2;
    uint32_t nbr_pal   = 0;
    int32_t  pic_index = 36;
    int32_t  pal_index = 36;
};

// The header words, then body_size bytes of value fill.
inline std::vector<uint8_t> apic_bytes(const ApicHeader& h, size_t body_size, uint8_t fill = 0)
{
    std::vector<uint8_t> out(36 + body_size, fill);
    const uint32_t       words[9] = {h.flag,
                                     uint32_t(h.hdr_size),
                                     h.type,
                                     uint32_t(h.depth),
                                     uint32_t(h.width),
                                     uint32_t(h.height),
                                     h.nbr_pal,
                                     uint32_t(h.pic_index),
                                     uint32_t(h.pal_index)};
    std::memcpy(out.data(), words, sizeof(words));
    return out;
}

}  // namespace pengui::test
