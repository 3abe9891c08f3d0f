/*
 * Integer pair arithmetic that also works in constant expressions.
 */
#pragma once

namespace pengui
{

// A point or a size (width, height) in window pixels, y downwards.
class Coord2D
{
public:
    int x = 0;
    int y = 0;

    constexpr Coord2D() noexcept = default;
    constexpr Coord2D(int x_val, int y_val) noexcept : x(x_val), y(y_val) {}

    constexpr Coord2D& operator+=(const Coord2D& other) noexcept
    {
        x += other.x;
        y += other.y;
        return *this;
    }
    constexpr Coord2D& operator-=(const Coord2D& other) noexcept
    {
        x -= other.x;
        y -= other.y;
        return *this;
    }
    // The left operand arrives by value, so += changes a copy and the caller's pair stays as it
    // was: (5, 7) + (1, 2) gives (6, 9).
    friend constexpr Coord2D operator+(Coord2D a, const Coord2D& b) noexcept { return a += b; }
    friend constexpr Coord2D operator-(Coord2D a, const Coord2D& b) noexcept { return a -= b; }
    friend constexpr bool    operator==(const Coord2D&, const Coord2D&) noexcept = default;
};

}  // namespace pengui
