/*
 * Holds the ordered node pointers of a menu. Every index is checked or clamped before it reaches
 * the vector, and since only pointers are stored, a listed node must outlive its entry.
 */
#include "pengui/menu/MenuList.h"

#include <algorithm>

namespace pengui
{

MenuNodeInterface* MenuList::use_node(int index) noexcept
{
    if (index < 0 || index >= get_size()) { return nullptr; }
    return _node_arr[size_t(index)];
}

const MenuNodeInterface* MenuList::use_node(int index) const noexcept
{
    if (index < 0 || index >= get_size()) { return nullptr; }
    return _node_arr[size_t(index)];
}

int MenuList::push_back(MenuNodeInterface& node)
{
    _node_arr.push_back(&node);
    return get_size();
}

int MenuList::insert(MenuNodeInterface& node, int pos)
{
    // In a list of 3, position 9 becomes 3 and appends, and -2 becomes 0.
    pos = std::clamp(pos, 0, get_size());
    _node_arr.insert(_node_arr.begin() + pos, &node);
    return get_size();
}

int MenuList::erase(int index)
{
    if (index >= 0 && index < get_size()) { _node_arr.erase(_node_arr.begin() + index); }
    return get_size();
}

int MenuList::erase(MenuNodeInterface& node)
{
    // Compares addresses, not labels; a node that is not listed leaves the list unchanged.
    std::erase(_node_arr, &node);
    return get_size();
}

}  // namespace pengui
