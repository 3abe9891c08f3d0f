#pragma once

#include "pengui/geom/RectCat.h"

namespace pengui
{

// Two rectangle stores: one collects, the other is being drawn. Reading the count swaps them,
// so what is invalidated during a redraw pass is drawn by the next pass. GUI thread only.
class RectCatManager
{
public:
    RectCatManager() noexcept                        = default;
    RectCatManager(const RectCatManager&)            = delete;
    RectCatManager& operator=(const RectCatManager&) = delete;
    virtual ~RectCatManager()                        = default;

    void push_back_rect(const Rect& r) noexcept;
    bool is_update_needed() const noexcept { return _update_needed_flag; }
    // Clears the update flag, starts a fresh collecting store and answers the merged count of
    // the store collected until now.
    int get_nbr_rect() noexcept;
    // A rectangle of the store handed out by the last get_nbr_rect.
    Rect get_rect(int index) const noexcept { return _cat_arr[1 - _cur_index].get_rect(index); }

private:
    RectCat _cat_arr[2];
    int     _cur_index          = 0;
    bool    _update_needed_flag = true;  // the first pass runs even with nothing invalidated
};

}  // namespace pengui
