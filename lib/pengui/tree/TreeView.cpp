/*
 * Flattens a tree of nodes into a list of lines and shows one page of it through a line area and a
 * scroll bar. Changes of structure go through update_tree, which rebuilds the list and ends in
 * update_display; that clamps the view position and passes it on to the scroll bar and the lines.
 * Clicks arrive from the line area as screen rows and become list indices by adding the view
 * position. Scroll bar events arrive through SBarListener, which changes the same view position.
 */
#include "pengui/tree/TreeView.h"

#include "basic/fnc.h"
#include "pengui/win/CtrlGroupItem.h"
#include "pengui/tree/TreeViewListenerInterface.h"

#include <algorithm>

namespace pengui
{

TreeView::TreeView()
{
    _scrollbar.set_direction(ScrollBar::DIR_V);
    _scrollbar.set_listener(&_sbar_listener);
}

void TreeView::set_listener(TreeViewListenerInterface* listener_ptr) noexcept
{
    _listener_ptr = listener_ptr;
}

void TreeView::set_tree(basic::SharedPtr<TreeViewNode> root_sptr)
{
    if (!(root_sptr == _root_sptr)) { _root_sptr = root_sptr; }
    if (!_root_sptr)
    {
        basic::SharedPtr<TreeViewNode> placeholder_sptr(new TreeViewNode);
        placeholder_sptr->set_text(INVALID_ROOT_TXT);
        placeholder_sptr->set_color(INVALID_ROOT_COLOR);
        _root_sptr = placeholder_sptr;
    }
    update_tree();
}

// Empties the list itself, since update_tree leaves it alone when there is no root. The display
// update then puts the view back to 0 and blanks the lines.
void TreeView::remove_tree()
{
    _root_sptr = basic::SharedPtr<TreeViewNode>();
    _list.clear();
    update_display();
}

void TreeView::refresh_display(bool rebuild_flag)
{
    if (rebuild_flag) { update_tree(); }
    else { update_display(); }
}

void TreeView::set_flat_mode(bool flag)
{
    _flat_flag = flag;
    update_tree();
}

void TreeView::set_open_pic(const Picture& folded, const Picture& expanded, int indent_width)
{
    _line_area.set_expand_pic(folded, expanded);
    _line_area.set_indent_width(indent_width);
    update_display();
}

void TreeView::set_text_info(const FontInterface& font, int line_spacing, long selection_color)
{
    _line_area.set_selection_color(selection_color);
    _line_area.set_font(font);
    _line_area.set_line_spacing(line_spacing);
    update_display();
}

void TreeView::set_scrollbar_pos(const Coord2D& pos)
{
    _scrollbar_pos = pos;
    update_display();
}

void TreeView::set_size(const Coord2D& size)
{
    _size = size;
    _line_area.set_size(size);
    // Read only after the line area has taken the new size, because its line count follows from
    // the height: 200 pixels at 12 per line give 16 lines.
    _page_len = _line_area.get_nbr_lines();
    _scrollbar.set_slider_len(double(_page_len));
    update_display();
}

void TreeView::set_rel_coord(const Coord2D& pos)
{
    _pos = pos;
    update_display();
}

void TreeView::set_view_pos(long pos)
{
    _view_pos = std::clamp(pos, 0L, get_max_view_pos());
    update_display();
}

long TreeView::get_max_view_pos() const noexcept
{
    // The last page stays full: 50 lines with a page of 16 give 34, and a list shorter than the
    // page gives 0.
    return std::max(get_list_len() - _page_len, 0L);
}

void TreeView::attach_to_group(CtrlGroupItem& group)
{
    // The controls leave the previous group before the pointer to it is overwritten.
    if (_group_ptr != nullptr) { remove_controls_now(); }
    _group_ptr = &group;
    update_display();
    _group_ptr->push_back(_line_area);
    _group_ptr->push_back(_scrollbar);
}

void TreeView::remove_from_group()
{
    if (_group_ptr == nullptr) { return; }
    remove_controls_now();
    _group_ptr = nullptr;
}

void TreeView::attach_controls()
{
    if (_group_ptr != nullptr) { attach_controls_now(); }
}

void TreeView::remove_controls()
{
    if (_group_ptr != nullptr) { remove_controls_now(); }
}

void TreeView::attach_controls_now()
{
    update_display();
    _group_ptr->push_back(_line_area);
    _group_ptr->push_back(_scrollbar);
}

void TreeView::remove_controls_now()
{
    _group_ptr->erase(_scrollbar);
    _group_ptr->erase(_line_area);
}

int TreeView::key_pressed(KeyPressed& msg)
{
    return (_listener_ptr != nullptr) ? _listener_ptr->key_pressed(msg) : 0;
}

void TreeView::click_on_line(long row, const MouseClick& click)
{
    // Rows count from the top of the screen area: row 2 with the view at 30 is list index 32.
    // Blank rows past the end of the list fail the range test.
    const long pos = row + _view_pos;
    if (_listener_ptr == nullptr || !is_in_list(pos)) { return; }
    _listener_ptr->click_on_line(_list[size_t(pos)].use_node(), pos, click);
}

void TreeView::toggle_folding(long row, const MouseClick& click)
{
    const long pos = row + _view_pos;
    if (!is_in_list(pos)) { return; }
    // The listener may rebuild, or hand over a new tree: the old one stays alive until the end
    // of this call, and the node is only touched while the rebuilt list still shows it.
    const basic::SharedPtr<TreeViewNode> keep_sptr = _root_sptr;
    TreeViewNode&                        node      = _list[size_t(pos)].use_node();
    // Fixed before the listener runs, so a listener that changes the node's folding itself does
    // not reverse the request.
    const bool                           expand    = !node.is_expanded();
    if (_listener_ptr != nullptr)
    {
        _listener_ptr->toggle_folding_pre(node, pos, click, expand);
        // If the node is no longer listed, its folding is left alone and the list is rebuilt from
        // the current root.
        if (!lists_node(node))
        {
            update_tree();
            return;
        }
    }
    node.expand(expand);
    update_tree();
}

// Compares addresses without reading the node passed in, which the listener may already have
// removed from the tree.
bool TreeView::lists_node(const TreeViewNode& node) const noexcept
{
    return std::any_of(_list.begin(), _list.end(),
                       [&node](const TreeViewFlatItem& item) { return &item.use_node() == &node; });
}

void TreeView::update_tree()
{
    if (_root_sptr)
    {
        _list.clear();
        if (_flat_flag) { add_node_flat(*_root_sptr); }
        else { add_node_tree(*_root_sptr, 0); }
        _scrollbar.set_virtual_len(double(_list.size()));
    }
    update_display();
}

void TreeView::update_display()
{
    // The list may have shrunk since the last update: with a view at 30, folding down to 40 lines
    // with a page of 16 pulls it back to 24.
    _view_pos = std::clamp(_view_pos, 0L, get_max_view_pos());
    _scrollbar.set_slider_pos(double(_view_pos));
    _scrollbar.set_rel_coord(_pos + _scrollbar_pos);
    _line_area.set_rel_coord(_pos);
    _line_area.refresh_item_list(_list, _view_pos);
}

// Lists a node before its children, so a branch directly follows its parent. The children of a
// folded node are skipped, however they are folded themselves.
void TreeView::add_node_tree(TreeViewNode& node, int level)
{
    TreeViewFlatItem item;
    item.set_data(node, level);
    _list.push_back(item);
    if (!node.is_expanded()) { return; }
    for (TreeViewNode::NodeSPtr& child : node.use_child_list())
    {
        add_node_tree(*child, level + 1);
    }
}

// Lists only nodes without children, all at level 0 and whatever the folding of their parents. A
// root without children is left out, so the list can be empty.
void TreeView::add_node_flat(TreeViewNode& node)
{
    if (!node.use_child_list().empty())
    {
        for (TreeViewNode::NodeSPtr& child : node.use_child_list()) { add_node_flat(*child); }
    }
    else if (&node != _root_sptr.get())
    {
        TreeViewFlatItem item;
        item.set_data(node, 0);
        _list.push_back(item);
    }
}

void TreeView::SBarListener::send_custom_event(long event, void* /*data_ptr*/)
{
    const long p    = basic::round_int(_scrollbar.get_slider_pos());
    // One line less than the page, so that a line of the old page stays in view: a page of 16
    // moves by 15.
    const long page = std::max(_owner._page_len - 1, 0L);
    const long unit = _owner._unit_len;
    long       pos  = p;
    switch (event)
    {
    case ScrollBar::Event_STEP_BACK: pos = p - unit; break;
    case ScrollBar::Event_STEP_FORWARD: pos = p + unit; break;
    case ScrollBar::Event_PAGE_BACK: pos = p - page; break;
    case ScrollBar::Event_PAGE_FORWARD: pos = p + page; break;
    // Other events take the slider's own position, rounded to a whole line.
    default: break;
    }
    _owner._view_pos = std::clamp(pos, 0L, _owner.get_max_view_pos());
    _owner.update_display();
}

}  // namespace pengui
