#include "pengui/geom/RectCat.h"

#include <algorithm>
#include <cstdint>

namespace pengui
{

void RectCat::push_back_rect(const Rect& r) noexcept
{
    if (_nbr_rect >= MAX_NBR_RECT)
    {
        // Too many to track: the next pass redraws everything, clipped by the window.
        _rect_arr[0] = Rect(0, 0, 10000, 10000);
        _nbr_rect    = 1;
        return;
    }
    _rect_arr[_nbr_rect] = r;
    ++_nbr_rect;
}

int RectCat::get_nbr_rect() noexcept
{
    concat();
    return _nbr_rect;
}

Rect RectCat::get_rect(int index) const noexcept
{
    return (index >= 0 && index < _nbr_rect) ? _rect_arr[index] : Rect(0, 0, 0, 0);
}

int RectCat::rect_surf(const Rect& r) noexcept
{
    // Wraps like a 32-bit product, without the undefined overflow of int arithmetic.
    const int64_t w    = int64_t(r.x2) - int64_t(r.x1);
    const int64_t h    = int64_t(r.y2) - int64_t(r.y1);
    const auto    surf = int32_t(uint32_t(uint64_t(w) * uint64_t(h)));
    return (surf < 0) ? 0 : surf;
}

Rect RectCat::union_rect(const Rect& a, const Rect& b) noexcept
{
    return Rect(std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2),
                std::max(a.y2, b.y2));
}

Rect RectCat::intersect_rect(const Rect& a, const Rect& b) noexcept
{
    const Rect r(std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2),
                 std::min(a.y2, b.y2));
    return r.is_empty() ? Rect(0, 0, 0, 0) : r;
}

bool RectCat::need_merge(const Rect& a, const Rect& b) noexcept
{
    // The sum of two 32-bit surfaces may pass 2^31: compare in 64 bits.
    const int64_t extra =
        int64_t(rect_surf(union_rect(a, b))) - (int64_t(rect_surf(a)) + int64_t(rect_surf(b)));
    return extra < 1;
}

void RectCat::concat() noexcept
{
    // In place: the output [0, nbr_out) never grows past the start of the remaining input
    // [in_beg, in_end), so no input is overwritten before it is read.
    int nbr_out = 0;
    int in_beg  = 0;
    int in_end  = _nbr_rect;
    while (in_beg < in_end)
    {
        if (in_end - in_beg == 1)
        {
            _rect_arr[nbr_out++] = _rect_arr[in_beg++];
            break;
        }
        Rect& first = _rect_arr[in_beg];
        int   found = -1;
        for (int i = in_beg + 1; i < in_end && found < 0; ++i)
        {
            if (need_merge(first, _rect_arr[i])) { found = i; }
        }
        if (found >= 0)
        {
            // The grown rectangle stays first and is compared again from the start.
            first = union_rect(first, _rect_arr[found]);
            std::copy(_rect_arr + found + 1, _rect_arr + in_end, _rect_arr + found);
            --in_end;
        }
        else
        {
            _rect_arr[nbr_out++] = first;
            ++in_beg;
        }
    }
    _nbr_rect = nbr_out;
}

}  // namespace pengui
