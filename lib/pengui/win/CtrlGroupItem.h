#pragma once

#include "pengui/win/CtrlGroupNodeInterface.h"

#include <cstddef>
#include <vector>

namespace pengui
{

class ControlInterface;

// Leaf of the control tree: controls (stacking order: later above earlier) and sub-groups that
// overlay it at the same position. Mouse messages reach the topmost concerned control first and
// stop at the first non-zero answer; other messages go to the sub-groups, then to the controls
// from the bottom up. A receiver that adds or removes members stops the running distribution.
class CtrlGroupItem : public CtrlGroupNodeInterface
{
public:
    void refresh_coord(const Coord2D& coord) override;
    int  do_send_message(MessageInterface& msg) override;

    // Members are placed at the next refresh_coord (refresh_child_coord()).
    int push_back(ControlInterface& ctrl);
    int erase(int index);
    int erase(const ControlInterface& ctrl);  // -1 when not a member
    int push_back(CtrlGroupItem& group);
    int erase(const CtrlGroupItem& group);  // -1 when not a member
    int get_nbr_controls() const noexcept { return int(_ctrl_arr.size()); }
    int get_nbr_groups() const noexcept { return int(_group_arr.size()); }
    // Member index, bottom of the stack first; index below get_nbr_controls().
    ControlInterface* use_control(int index) const noexcept
    {
        return _ctrl_arr[std::size_t(index)];
    }

    // Sub-group index below get_nbr_groups().
    CtrlGroupItem* use_group(int index) const noexcept { return _group_arr[std::size_t(index)]; }

    // Redraws every control and sub-group while shown.
    void invalidate();

protected:
    int do_send_message_top_bottom(MessageInterface& msg, const Rect& dest);
    int do_send_message_bottom_top(MessageInterface& msg, const Rect& dest);

private:
    bool is_concerned(const ControlInterface& ctrl, const Rect& dest) const noexcept;

    std::vector<CtrlGroupItem*>    _group_arr;  // not owned
    std::vector<ControlInterface*> _ctrl_arr;   // not owned
    bool                           _ctrls_changed_flag  = false;
    bool                           _groups_changed_flag = false;
};

}  // namespace pengui
