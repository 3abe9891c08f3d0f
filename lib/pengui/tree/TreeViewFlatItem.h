#pragma once

namespace pengui
{

class TreeViewNode;

// One line of a tree view's flattened list. The node pointer is valid only while the tree it
// points into is neither changed nor released: the list is rebuilt after every change.
class TreeViewFlatItem
{
public:
    TreeViewFlatItem()                                   = default;
    TreeViewFlatItem(const TreeViewFlatItem&)            = default;
    TreeViewFlatItem& operator=(const TreeViewFlatItem&) = default;
    virtual ~TreeViewFlatItem()                          = default;

    void set_data(TreeViewNode& node, int indent_lvl) noexcept
    {
        _node_ptr   = &node;
        _indent_lvl = indent_lvl;
    }

    // Only once set_data has been called.
    TreeViewNode&       use_node() noexcept { return *_node_ptr; }
    const TreeViewNode& use_node() const noexcept { return *_node_ptr; }
    int                 get_indent_lvl() const noexcept { return _indent_lvl; }

private:
    TreeViewNode* _node_ptr   = nullptr;  // not owned
    int           _indent_lvl = 0;
};

}  // namespace pengui
