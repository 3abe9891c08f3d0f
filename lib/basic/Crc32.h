#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace basic
{

namespace detail
{
// Entry i is i put through eight steps of: shift right, XOR 0xEDB88320 when a 1 was shifted out.
constexpr std::array<std::uint32_t, 256> make_crc32_lut() noexcept
{
    std::array<std::uint32_t, 256> lut{};
    for (std::uint32_t i = 0; i < 256; ++i)
    {
        std::uint32_t v = i;
        for (int k = 0; k < 8; ++k) { v = ((v & 1u) != 0) ? (v >> 1) ^ 0xEDB88320u : (v >> 1); }
        lut[i] = v;
    }
    return lut;
}
}  // namespace detail

// Table of the reflected CRC-32 polynomial 0x04C11DB7. Its users start the accumulator at 0 and
// apply no final inversion, so this is not the common check value: an empty text gives 0.
class Crc32
{
public:
    virtual ~Crc32() = default;

    // acc = (acc >> 8) ^ _lut[(acc ^ b) & 0xFF] for each byte.
    static constexpr std::uint32_t update(std::uint32_t acc, const std::uint8_t* data_ptr,
                                          std::size_t len) noexcept
    {
        for (std::size_t pos = 0; pos < len; ++pos)
        {
            acc = (acc >> 8) ^ _lut[(acc ^ data_ptr[pos]) & 0xFFu];
        }
        return acc;
    }

    static constexpr std::array<std::uint32_t, 256> _lut = detail::make_crc32_lut();
};

}  // namespace basic
