#pragma once

#include "pengui/win/SPTreeNodeInterface.h"

#include <cstddef>
#include <vector>

namespace pengui
{

// Cuts its area into consecutive bands along one axis, one band per child, and hands each
// downward message to the children whose bands its destination spans.
class SPTreeSplit : public virtual SPTreeNodeInterface
{
public:
    enum Type : int
    {
        VERTICAL   = 0,  // bands advance along y; any other value advances along x
        HORIZONTAL = 1
    };

    struct SPTreeSubdiv
    {
        SPTreeNodeInterface* node_ptr;  // not owned
        int                  len;       // pixels along the axis
    };

    SPTreeSplit() = default;
    explicit SPTreeSplit(int type) noexcept : _type(type) {}

    void refresh_coord(const Coord2D& coord) override;
    int  do_send_message(MessageInterface& msg) override;

    int  get_type() const noexcept { return _type; }
    void set_type(int type) noexcept { _type = type; }

    // Indices are the caller's to keep in range.
    int push_back(SPTreeNodeInterface& child, int len);
    int insert(SPTreeNodeInterface& child, int len, int index);
    int erase(int index);
    int change(SPTreeNodeInterface& child, int len, int index);
    int get_nbr_subdivs() const noexcept { return int(_subdiv_arr.size()); }
    SPTreeNodeInterface* use_subdiv(int index) const noexcept
    {
        return _subdiv_arr[std::size_t(index)].node_ptr;
    }
    int get_total_offset_to(int index) const noexcept;
    // A point before the start falls to child 0, one past the end to the last child.
    int get_subdiv_index_by_coord(const Coord2D& p) const noexcept;

private:
    int  along(const Coord2D& c) const noexcept { return (_type == VERTICAL) ? c.y : c.x; }
    void adopt(SPTreeNodeInterface& child);

    int                       _type = -1;
    std::vector<SPTreeSubdiv> _subdiv_arr;
    // Set by push_back, insert and erase: a distribution running over the children stops.
    bool _changed_flag = false;
};

}  // namespace pengui
