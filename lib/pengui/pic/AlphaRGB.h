#pragma once

#include <cstdint>

namespace pengui
{

// One pixel, bytes in memory: blue, green, red, alpha (0xAARRGGBB as a little-endian word).
// In a rendering buffer the fourth byte is not shown; in alpha pictures it is the opacity.
// No default value: drawables leave their pixel arrays uninitialised.
struct AlphaRGB
{
    uint8_t b;
    uint8_t g;
    uint8_t r;
    uint8_t a;

    friend constexpr bool operator==(const AlphaRGB&, const AlphaRGB&) noexcept = default;
};
static_assert(sizeof(AlphaRGB) == 4);

// Per-channel sums, accumulator of PicDataInterface::accumulate.
struct AlphaRGBInt
{
    int32_t a;
    int32_t r;
    int32_t g;
    int32_t b;
};

// One pixel of an 8-bit alpha picture.
struct AlphaP
{
    uint8_t index;  // into the palette
    uint8_t alpha;
};
static_assert(sizeof(AlphaP) == 2);

}  // namespace pengui
