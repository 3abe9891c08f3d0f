#pragma once

#include <bit>
#include <cstdint>

namespace dsp
{

// Per-voice white noise by bit operations only: the generator's top bit becomes the sign and
// seven of its bits the top of the mantissa, on a fixed power-of-two exponent. Every sample is
// +-level x (1 + k/128), k = 0 to 127.
class GenWhiteNoiseFast
{
public:
    // Rounded down to a power of two, sign dropped.
    void set_rough_level(float level) noexcept
    {
        _level = std::bit_cast<std::uint32_t>(level) & 0x7F800000u;
    }
    float get_max_level() const noexcept { return std::bit_cast<float>(_level | 0x007F0000u); }

    void process_block(float dst_ptr[], long nbr_spl) noexcept
    {
        for (long i = 0; i < nbr_spl; ++i) { dst_ptr[i] = gen_sample(); }
    }
    void process_block_mix(float dst_ptr[], long nbr_spl) noexcept
    {
        for (long i = 0; i < nbr_spl; ++i) { dst_ptr[i] += gen_sample(); }
    }

private:
    float gen_sample() noexcept
    {
        const float v = std::bit_cast<float>((_state & 0x807F0000u) | _level);
        _state        = _state * 1234567u + 890123u;
        return v;
    }

    std::uint32_t _state = 1;
    std::uint32_t _level = 0x3F000000u;  // bits of 0.5f
};

}  // namespace dsp
