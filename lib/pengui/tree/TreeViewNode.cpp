/*
 * Changes one node's text, or applies a selection, expansion or colour to a whole subtree; the
 * recursion needs one stack frame per level, so very deep trees cost stack.
 */
#include "pengui/tree/TreeViewNode.h"

namespace pengui
{

void TreeViewNode::set_text(const char* txt_0) { _text.assign(txt_0 == nullptr ? "" : txt_0); }

void TreeViewNode::select_rec(bool flag)
{
    select(flag);
    for (NodeSPtr& child : _child_list) { child->select_rec(flag); }
}

void TreeViewNode::expand_rec(bool flag)
{
    expand(flag);
    for (NodeSPtr& child : _child_list) { child->expand_rec(flag); }
}

void TreeViewNode::set_color_rec(long color)
{
    set_color(color);
    for (NodeSPtr& child : _child_list) { child->set_color_rec(color); }
}

}  // namespace pengui
