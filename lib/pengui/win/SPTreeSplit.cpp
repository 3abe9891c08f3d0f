/*
 * Lays the children end to end along the split's axis and passes downward messages to the bands
 * they touch. Band edges are not stored but summed from the lengths, so the order of the list
 * decides the layout. A change to the list therefore places all the children again, starting from
 * the split's own coordinate.
 */
#include "pengui/win/SPTreeSplit.h"

#include "pengui/win/ShowObject.h"

#include <cstddef>

namespace pengui
{

void SPTreeSplit::refresh_coord(const Coord2D& coord)
{
    SPTreeNodeInterface::refresh_coord(coord);
    // With VERTICAL, coord (10, 20) and lengths 30 and 50, the children land at (10, 20) and (10,
    // 50); p ends at (10, 100), whose y closes the area.
    Coord2D p = coord;
    for (size_t k = 0; k < _subdiv_arr.size(); ++k)
    {
        _subdiv_arr[k].node_ptr->refresh_coord(p);
        if (_type == VERTICAL) { p.y += _subdiv_arr[k].len; }
        else { p.x += _subdiv_arr[k].len; }
    }
    // The far edge across the axis is not ours to know: it stays.
    const Rect& old = get_area();
    if (_type == VERTICAL) { set_area(Rect(coord.x, coord.y, old.x2, p.y)); }
    else { set_area(Rect(coord.x, coord.y, p.x, old.y2)); }
}

int SPTreeSplit::do_send_message(MessageInterface& msg)
{
    const auto* down_ptr = dynamic_cast<const MessageDown*>(&msg);
    if (down_ptr == nullptr || _subdiv_arr.empty()) { return 0; }
    const Rect& d = down_ptr->get_dest_rect();
    // The exclusive corner counts: a destination ending at a band's start reaches that band.
    const int i   = get_subdiv_index_by_coord(d.get_top_left());
    const int j   = get_subdiv_index_by_coord(d.get_bottom_right());
    // Cleared before the loop, so that only a change made by a child's handler during it ends it:
    // i and j were computed for the list as it was.
    _changed_flag = false;
    for (int k = i; k <= j && k < int(_subdiv_arr.size()); ++k)
    {
        _subdiv_arr[size_t(k)].node_ptr->send_message(msg);
        if (_changed_flag) { break; }
    }
    return 0;
}

void SPTreeSplit::adopt(SPTreeNodeInterface& child)
{
    // Placed first, so the child has its coordinate when it learns whether it is shown.
    refresh_child_coord();
    ShowObject show(MessageDown::BROADCAST, is_shown());
    child.send_message(show);
}

int SPTreeSplit::push_back(SPTreeNodeInterface& child, int len)
{
    child.set_father(this);
    _subdiv_arr.push_back(SPTreeSubdiv{&child, len});
    adopt(child);
    _changed_flag = true;
    return int(_subdiv_arr.size());
}

int SPTreeSplit::insert(SPTreeNodeInterface& child, int len, int index)
{
    child.set_father(this);
    _subdiv_arr.insert(_subdiv_arr.begin() + index, SPTreeSubdiv{&child, len});
    adopt(child);
    _changed_flag = true;
    return int(_subdiv_arr.size());
}

int SPTreeSplit::erase(int index)
{
    ShowObject hide(MessageDown::BROADCAST, false);
    _subdiv_arr[size_t(index)].node_ptr->send_message(hide);
    _subdiv_arr.erase(_subdiv_arr.begin() + index);
    refresh_child_coord();
    _changed_flag = true;
    return 0;
}

int SPTreeSplit::change(SPTreeNodeInterface& child, int len, int index)
{
    SPTreeNodeInterface& old = *_subdiv_arr[size_t(index)].node_ptr;
    ShowObject           hide(MessageDown::BROADCAST, false);
    old.send_message(hide);
    old.set_father(nullptr);
    child.set_father(this);
    // The list keeps its length here, so a distribution under way stays in range and _changed_flag
    // is left alone.
    _subdiv_arr[size_t(index)] = SPTreeSubdiv{&child, len};
    adopt(child);
    return 0;
}

int SPTreeSplit::get_total_offset_to(int index) const noexcept
{
    int sum = 0;
    for (int k = 0; k < index && k < int(_subdiv_arr.size()); ++k)
    {
        sum += _subdiv_arr[size_t(k)].len;
    }
    return sum;
}

int SPTreeSplit::get_subdiv_index_by_coord(const Coord2D& p) const noexcept
{
    const int n    = int(_subdiv_arr.size());
    // With start 20 and lengths 30 and 50, position 49 gives 0 and 50 gives 1. The last length is
    // never tested; an empty split answers -1.
    int       edge = along(get_coord());
    for (int k = 0; k < n - 1; ++k)
    {
        edge += _subdiv_arr[size_t(k)].len;
        if (along(p) < edge) { return k; }
    }
    return n - 1;
}

}  // namespace pengui
