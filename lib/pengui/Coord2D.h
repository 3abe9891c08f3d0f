#pragma once

namespace pengui
{

// A point or a size (width, height) in pixels.
struct Coord2D
{
    int x = 0;
    int y = 0;

    constexpr Coord2D() noexcept = default;
    constexpr Coord2D(int x_, int y_) noexcept : x(x_), y(y_) {}
    constexpr bool operator==(const Coord2D&) const noexcept = default;
};

}  // namespace pengui
