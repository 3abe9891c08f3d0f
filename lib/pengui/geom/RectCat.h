#pragma once

#include "pengui/geom/Rect.h"

namespace pengui
{

// A fixed store of dirty rectangles. Rectangles that touch or nest merge when the store is read;
// past its capacity the store collapses into one rectangle covering any window. GUI thread only.
class RectCat
{
public:
    static constexpr int MAX_NBR_RECT = 2048;

    RectCat() noexcept                 = default;
    RectCat(const RectCat&)            = default;
    RectCat& operator=(const RectCat&) = default;
    virtual ~RectCat()                 = default;

    // Constant time; a full store becomes (0, 0, 10000, 10000) and r is dropped.
    void push_back_rect(const Rect& r) noexcept;
    // Merges the store first, then answers its count.
    int get_nbr_rect() noexcept;
    // (0, 0, 0, 0) outside 0 .. count - 1.
    Rect get_rect(int index) const noexcept;
    void flush() noexcept { _nbr_rect = 0; }

    // Width x height as a 32-bit signed product; 0 when it is negative.
    static int  rect_surf(const Rect& r) noexcept;
    static Rect union_rect(const Rect& a, const Rect& b) noexcept;
    // (0, 0, 0, 0) when a and b share no pixel.
    static Rect intersect_rect(const Rect& a, const Rect& b) noexcept;
    // True when the bounding rectangle of a and b is no larger than their surfaces together:
    // they overlap enough, touch along a whole side, or one holds the other.
    static bool need_merge(const Rect& a, const Rect& b) noexcept;

private:
    void concat() noexcept;

    int  _nbr_rect = 0;
    Rect _rect_arr[MAX_NBR_RECT];
};

}  // namespace pengui
