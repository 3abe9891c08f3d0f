#pragma once

#include "basic/SharedPtr.h"

#include <string>
#include <vector>

namespace pengui
{

// One node of a tree that a tree view shows. Children are owned through the non-atomic shared
// pointer, so a subtree dies with its last reference; there is no parent link. The structure
// must stay a tree: every recursive operation walks without a guard. GUI thread only.
class TreeViewNode
{
public:
    using NodeSPtr  = basic::SharedPtr<TreeViewNode>;
    using ChildList = std::vector<NodeSPtr>;

    static constexpr long DEFAULT_COLOR = 0x808080;

    TreeViewNode()                               = default;
    TreeViewNode(const TreeViewNode&)            = delete;
    TreeViewNode& operator=(const TreeViewNode&) = delete;
    virtual ~TreeViewNode()                      = default;

    // Null clears the text.
    void               set_text(const char* txt_0);
    const std::string& get_text() const noexcept { return _text; }

    void  set_custom_ptr(void* ptr) noexcept { _custom_ptr = ptr; }
    void* get_custom_ptr() const noexcept { return _custom_ptr; }

    // 0x00RRGGBB.
    void set_color(long color) noexcept { _color = color; }
    long get_color() const noexcept { return _color; }

    void select(bool flag) noexcept { _selected_flag = flag; }
    bool is_selected() const noexcept { return _selected_flag; }
    void expand(bool flag) noexcept { _expanded_flag = flag; }
    bool is_expanded() const noexcept { return _expanded_flag; }

    // Builders append children here directly, in display order.
    ChildList&       use_child_list() noexcept { return _child_list; }
    const ChildList& use_child_list() const noexcept { return _child_list; }

    // This node first, then each child in order, depth first.
    void select_rec(bool flag);
    void expand_rec(bool flag);
    void set_color_rec(long color);

private:
    std::string _text;
    ChildList   _child_list;
    void*       _custom_ptr    = nullptr;  // not owned: the builder's object for this node
    long        _color         = DEFAULT_COLOR;
    bool        _selected_flag = false;
    bool        _expanded_flag = false;
};

}  // namespace pengui
