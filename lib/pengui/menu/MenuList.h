#pragma once

#include "pengui/menu/MenuNodeInterface.h"

#include <vector>

namespace pengui
{

// A menu or a sub-menu: an ordered list of nodes it does not own. A node may be listed twice.
class MenuList : public MenuNodeInterface
{
public:
    MenuList() = default;
    explicit MenuList(const char* label_0) { set_label(label_0); }

    int get_size() const noexcept { return int(_node_arr.size()); }
    // Null outside 0 to size - 1.
    MenuNodeInterface*       use_node(int index) noexcept;
    const MenuNodeInterface* use_node(int index) const noexcept;

    // Each answers the new size. insert clamps the position to the list; erase(int) outside the
    // list removes nothing.
    int  push_back(MenuNodeInterface& node);
    int  insert(MenuNodeInterface& node, int pos);
    int  erase(int index);
    int  erase(MenuNodeInterface& node);  // every entry of the node
    void clear() noexcept { _node_arr.clear(); }

    bool is_checked() const noexcept { return _checked_flag; }
    void set_check(bool flag) noexcept { _checked_flag = flag; }

private:
    std::vector<MenuNodeInterface*> _node_arr;  // not owned
    bool                            _checked_flag = false;
};

}  // namespace pengui
