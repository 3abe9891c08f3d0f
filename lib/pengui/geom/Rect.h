/*
 * Integer rectangles with tests for emptiness and membership, and shifts by a pair. Corners are
 * stored as given and never sorted, so a rectangle with swapped edges stays swapped.
 */
#pragma once

#include "pengui/geom/Coord2D.h"

namespace pengui
{

// Window area; right and bottom edges are exclusive. A rectangle whose corners coincide is a
// point rectangle: it carries a position but contains no point.
class Rect
{
public:
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;

    constexpr Rect() noexcept = default;
    constexpr Rect(int l, int t, int r, int b) noexcept : x1(l), y1(t), x2(r), y2(b) {}
    constexpr Rect(const Coord2D& top_left, const Coord2D& bottom_right) noexcept
        : x1(top_left.x), y1(top_left.y), x2(bottom_right.x), y2(bottom_right.y)
    {
    }

    constexpr Coord2D get_top_left() const noexcept { return {x1, y1}; }
    constexpr Coord2D get_bottom_right() const noexcept { return {x2, y2}; }
    // Reversed edges count as empty just as coinciding ones do: (5, 0, 3, 9) is empty because 3 <=
    // 5, although its height is 9.
    constexpr bool    is_empty() const noexcept { return x2 <= x1 || y2 <= y1; }
    constexpr bool    contains(const Coord2D& p) const noexcept
    {
        return x1 <= p.x && p.x < x2 && y1 <= p.y && p.y < y2;
    }

    // Both corners move by the same amount, so the size is kept and a point rectangle remains one:
    // (4, 4, 4, 4) + (1, 2) is (5, 6, 5, 6).
    constexpr Rect& operator+=(const Coord2D& d) noexcept
    {
        x1 += d.x;
        y1 += d.y;
        x2 += d.x;
        y2 += d.y;
        return *this;
    }
    constexpr Rect& operator-=(const Coord2D& d) noexcept
    {
        x1 -= d.x;
        y1 -= d.y;
        x2 -= d.x;
        y2 -= d.y;
        return *this;
    }
    friend constexpr Rect operator+(Rect r, const Coord2D& d) noexcept { return r += d; }
    friend constexpr Rect operator-(Rect r, const Coord2D& d) noexcept { return r -= d; }
    friend constexpr bool operator==(const Rect&, const Rect&) noexcept = default;
};

}  // namespace pengui
