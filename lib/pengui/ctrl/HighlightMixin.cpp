/*
 * Keeps each slot and its mask bit in step: setting index 2 turns on mask value 4, removing it
 * empties both.
 */
#include "pengui/ctrl/HighlightMixin.h"

namespace pengui
{

void HighlightMixin::do_set_highlight_pic(int index, const Picture& pic)
{
    _pic_arr[index] = pic;
    _mask |= uint32_t(1) << index;
}

void HighlightMixin::do_remove_highlight_pic(int index)
{
    _mask &= ~(uint32_t(1) << index);
    _pic_arr[index] = Picture();
}

bool HighlightMixin::do_has_highlight_pic(int index) const { return ((_mask >> index) & 1) != 0; }

}  // namespace pengui
