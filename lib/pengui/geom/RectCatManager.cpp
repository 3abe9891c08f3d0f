/*
 * Files rectangles in the collecting store; asking for the count swaps the two, emptying the one
 * drawn last before it collects again.
 */
#include "pengui/geom/RectCatManager.h"

namespace pengui
{

void RectCatManager::push_back_rect(const Rect& r) noexcept
{
    _cat_arr[_cur_index].push_back_rect(r);
    _update_needed_flag = true;
}

int RectCatManager::get_nbr_rect() noexcept
{
    _update_needed_flag = false;
    const int prev      = _cur_index;
    _cur_index          = 1 - _cur_index;
    _cat_arr[_cur_index].flush();
    return _cat_arr[prev].get_nbr_rect();
}

}  // namespace pengui
