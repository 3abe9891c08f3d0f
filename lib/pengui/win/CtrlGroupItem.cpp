/*
 * Hands each downward message to the controls and sub-groups of one group, and keeps both lists.
 * The message's type picks the order: mouse messages try the controls from the last added, then
 * the sub-groups; the rest visit sub-groups, then controls, from the first added. Adding or
 * erasing a member raises a flag that the loops test after each receiver. A member is sent a
 * ShowObject both on entering and on leaving.
 */
#include "pengui/win/CtrlGroupItem.h"

#include "pengui/ctrl/ControlInterface.h"

#include <algorithm>
#include <cstdint>

namespace pengui
{

void CtrlGroupItem::refresh_coord(const Coord2D& coord)
{
    SPTreeNodeInterface::refresh_coord(coord);
    for (CtrlGroupItem* g : _group_arr) { g->refresh_coord(coord); }
    // A control keeps its offset from the group: group at (100, 50) and offset (10, 5) give (110,
    // 55).
    for (ControlInterface* c : _ctrl_arr) { c->refresh_coord(coord + c->get_rel_coord()); }
}

bool CtrlGroupItem::is_concerned(const ControlInterface& ctrl, const Rect& dest) const noexcept
{
    // An empty rectangle is a point, so the control's own hit test decides; larger destinations
    // need only overlap its box.
    if (dest.x1 == dest.x2 && dest.y1 == dest.y2) { return ctrl.check_point(dest.get_top_left()); }
    // 64-bit: the default box lies at INT_MIN.
    const Rect&   box = ctrl.get_box();
    const int64_t ox  = int64_t(get_coord().x) + ctrl.get_rel_coord().x;
    const int64_t oy  = int64_t(get_coord().y) + ctrl.get_rel_coord().y;
    // Strict comparisons leave out boxes that merely touch: a box from 0 to 10 at offset 100 ends
    // at 110, and a destination starting at 110 misses it.
    return box.x2 + ox > dest.x1 && box.x1 + ox < dest.x2 && box.y2 + oy > dest.y1 &&
           box.y1 + oy < dest.y2;
}

int CtrlGroupItem::do_send_message(MessageInterface& msg)
{
    const auto* down_ptr = dynamic_cast<const MessageDown*>(&msg);
    // A message without a destination reaches no member and is answered 0.
    if (down_ptr == nullptr) { return 0; }
    const Rect dest = down_ptr->get_dest_rect();
    if (dynamic_cast<const MouseMessage*>(&msg) != nullptr)
    {
        return do_send_message_top_bottom(msg, dest);
    }
    return do_send_message_bottom_top(msg, dest);
}

// Indices and the changed flags, not iterators: a receiver may add or remove members.
int CtrlGroupItem::do_send_message_top_bottom(MessageInterface& msg, const Rect& dest)
{
    int ret             = 0;
    _ctrls_changed_flag = false;
    for (int k = int(_ctrl_arr.size()) - 1; k >= 0; --k)
    {
        ControlInterface& c = *_ctrl_arr[size_t(k)];
        if (!is_concerned(c, dest)) { continue; }
        ret = c.send_message(msg);
        // After a change answered with 0, the remaining controls are skipped but the sub-groups
        // are still asked.
        if (ret != 0 || _ctrls_changed_flag) { break; }
    }
    if (ret != 0) { return ret; }
    _groups_changed_flag = false;
    for (int k = int(_group_arr.size()) - 1; k >= 0; --k)
    {
        // No overlap test here: each sub-group tests its own controls.
        ret = _group_arr[size_t(k)]->send_message(msg);
        if (ret != 0 || _groups_changed_flag) { break; }
    }
    return ret;
}

int CtrlGroupItem::do_send_message_bottom_top(MessageInterface& msg, const Rect& dest)
{
    int ret              = 0;
    _groups_changed_flag = false;
    for (size_t k = 0; k < _group_arr.size(); ++k)
    {
        ret = _group_arr[k]->send_message(msg);
        if (ret != 0 || _groups_changed_flag) { break; }
    }
    if (ret != 0) { return ret; }
    _ctrls_changed_flag = false;
    for (size_t k = 0; k < _ctrl_arr.size(); ++k)
    {
        ControlInterface& c = *_ctrl_arr[k];
        if (!is_concerned(c, dest)) { continue; }
        ret = c.send_message(msg);
        if (ret != 0 || _ctrls_changed_flag) { break; }
    }
    return ret;
}

int CtrlGroupItem::push_back(ControlInterface& ctrl)
{
    ctrl.set_group(this);
    _ctrl_arr.push_back(&ctrl);
    _ctrls_changed_flag = true;
    // The control is already listed when this arrives, and takes over the group's present
    // visibility.
    ShowObject show(MessageDown::BROADCAST, is_shown());
    ctrl.send_message(show);
    return int(_ctrl_arr.size());
}

int CtrlGroupItem::erase(int index)
{
    // The index is not checked, so it must be below get_nbr_controls().
    ControlInterface& ctrl = *_ctrl_arr[size_t(index)];
    ShowObject        hide(MessageDown::BROADCAST, false);
    ctrl.send_message(hide);
    ctrl.remove_from_group();
    // Found again: the hidden control's handlers may have changed the list.
    std::erase(_ctrl_arr, &ctrl);
    _ctrls_changed_flag = true;
    return 0;
}

int CtrlGroupItem::erase(const ControlInterface& ctrl)
{
    const auto it = std::find(_ctrl_arr.begin(), _ctrl_arr.end(), &ctrl);
    if (it == _ctrl_arr.end()) { return -1; }
    return erase(int(it - _ctrl_arr.begin()));
}

int CtrlGroupItem::push_back(CtrlGroupItem& group)
{
    _group_arr.push_back(&group);
    _groups_changed_flag = true;
    group.set_father(this);
    ShowObject show(MessageDown::BROADCAST, is_shown());
    group.send_message(show);
    return int(_group_arr.size());
}

int CtrlGroupItem::erase(const CtrlGroupItem& group)
{
    const auto it = std::find(_group_arr.begin(), _group_arr.end(), &group);
    if (it == _group_arr.end()) { return -1; }
    // Kept as a reference because the hide message below may change the list and leave the
    // iterator invalid.
    CtrlGroupItem& g = **it;
    ShowObject     hide(MessageDown::BROADCAST, false);
    g.send_message(hide);
    std::erase(_group_arr, &g);
    _groups_changed_flag = true;
    refresh_child_coord();
    return 0;
}

void CtrlGroupItem::invalidate()
{
    // A hidden group returns before reaching its sub-groups, so nothing below it is refreshed
    // either.
    if (!is_shown()) { return; }
    _ctrls_changed_flag = false;
    for (size_t k = 0; k < _ctrl_arr.size(); ++k)
    {
        _ctrl_arr[k]->refresh_display();
        if (_ctrls_changed_flag) { break; }
    }
    _groups_changed_flag = false;
    for (size_t k = 0; k < _group_arr.size(); ++k)
    {
        _group_arr[k]->invalidate();
        if (_groups_changed_flag) { break; }
    }
}

}  // namespace pengui
