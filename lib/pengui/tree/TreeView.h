#pragma once

#include "basic/SharedPtr.h"
#include "pengui/geom/Coord2D.h"
#include "pengui/ctrl/DefaultEventListener.h"
#include "pengui/ctrl/scroll/ScrollBar.h"
#include "pengui/tree/TreeViewFlatItem.h"
#include "pengui/tree/TreeViewIntCtrl.h"
#include "pengui/tree/TreeViewNode.h"

#include <vector>

namespace pengui
{

class CtrlGroupItem;
class FontInterface;
class KeyPressed;
class MouseClick;
class Picture;
class TreeViewListenerInterface;

// A scrollable list of the visible nodes of a tree: a line area and a vertical scroll bar that
// it keeps side by side in its owner's control group. The scroll bar counts in lines: virtual
// length = list length, slider length = page length, slider position = view position.
// The list holds plain pointers into the tree: after removing nodes, the owner rebuilds
// (refresh_display(true)) before anything else reads it. The listener decides what clicks
// mean. GUI thread only.
class TreeView
{
public:
    static constexpr const char* INVALID_ROOT_TXT   = "*** invalid root directory ***";
    static constexpr long        INVALID_ROOT_COLOR = 0xFF0000;

    TreeView();
    TreeView(const TreeView&)            = delete;
    TreeView& operator=(const TreeView&) = delete;
    // Does not leave the group: an owner whose controls are in one calls remove_from_group()
    // first.
    virtual ~TreeView() = default;

    void       set_listener(TreeViewListenerInterface* listener_ptr) noexcept;
    ScrollBar& use_scrollbar() noexcept { return _scrollbar; }
    // An empty pointer shows the red placeholder line (tree mode) or nothing (flat mode).
    void set_tree(basic::SharedPtr<TreeViewNode> root_sptr);
    // The scroll bar keeps its virtual length until the next set_tree.
    void remove_tree();
    // true after a change of structure or folding, false after texts, colours or selections.
    void refresh_display(bool rebuild_flag);
    void set_flat_mode(bool flag);
    bool is_flat_mode() const noexcept { return _flat_flag; }

    void set_open_pic(const Picture& folded, const Picture& expanded, int indent_width);
    // Sets the spacing last; call it before set_size, which takes the page length.
    void set_text_info(const FontInterface& font, int line_spacing, long selection_color);
    void set_scrollbar_pos(const Coord2D& pos);
    void set_size(const Coord2D& size);
    void set_rel_coord(const Coord2D& pos);
    void set_view_pos(long pos);
    long get_view_pos() const noexcept { return _view_pos; }
    long get_page_len() const noexcept { return _page_len; }
    long get_list_len() const noexcept { return long(_list.size()); }
    long get_max_view_pos() const noexcept;
    void set_unit_len(long len) noexcept { _unit_len = len; }
    long get_unit_len() const noexcept { return _unit_len; }

    // pos must lie in 0..get_list_len() - 1.
    TreeViewNode&       use_node_from_list_pos(long pos) noexcept { return _list[pos].use_node(); }
    const TreeViewNode& use_node_from_list_pos(long pos) const noexcept
    {
        return _list[pos].use_node();
    }

    void attach_to_group(CtrlGroupItem& group);
    void remove_from_group();
    void attach_controls();
    void remove_controls();
    // Without the group test: only while a group is set.
    void attach_controls_now();
    void remove_controls_now();

    int key_pressed(KeyPressed& msg);
    // From the line area, with a row on screen.
    void click_on_line(long row, const MouseClick& click);
    void toggle_folding(long row, const MouseClick& click);

    void update_tree();
    void update_display();

    TreeViewIntCtrl&       use_line_area() noexcept { return _line_area; }
    const TreeViewIntCtrl& use_line_area() const noexcept { return _line_area; }
    CtrlGroupItem*         get_group() const noexcept { return _group_ptr; }

protected:
    void add_node_tree(TreeViewNode& node, int level);
    void add_node_flat(TreeViewNode& node);

private:
    class SBarListener : public DefaultEventListener
    {
    public:
        SBarListener(ScrollBar& scrollbar, TreeView& owner) : _scrollbar(scrollbar), _owner(owner)
        {
        }
        // Every scroll-bar event moves the view; the data pointer is ignored.
        void send_custom_event(long event, void* data_ptr) override;

    private:
        ScrollBar& _scrollbar;
        TreeView&  _owner;
    };

    bool is_in_list(long pos) const noexcept { return pos >= 0 && pos < get_list_len(); }
    bool lists_node(const TreeViewNode& node) const noexcept;

    TreeViewListenerInterface*     _listener_ptr = nullptr;  // not owned
    Coord2D                        _pos{0, 0};
    Coord2D                        _size{200, 200};
    basic::SharedPtr<TreeViewNode> _root_sptr;
    TreeViewIntCtrl                _line_area{*this};
    ScrollBar                      _scrollbar;
    Coord2D                        _scrollbar_pos{20, 180};
    CtrlGroupItem*                 _group_ptr = nullptr;  // not owned
    std::vector<TreeViewFlatItem>  _list;
    long                           _view_pos = 0;  // list index of the first line shown
    long                           _page_len = 0;  // lines of the line area, from set_size
    long                           _unit_len = 1;  // lines per arrow step or wheel unit
    SBarListener                   _sbar_listener{_scrollbar, *this};
    bool                           _flat_flag = false;
};

}  // namespace pengui
