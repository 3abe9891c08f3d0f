/*
 * Divides an area into rows of equal height, draws them and finds the row under the mouse. The
 * tree view hands over its list and a start index; each row then takes a copy of its item's
 * contents. Clicks go back to the tree view as row numbers, while wheel moves go straight to its
 * scroll bar.
 */
#include "pengui/tree/TreeViewIntCtrl.h"

#include "pengui/tree/TreeView.h"

#include <algorithm>
#include <cstdint>

namespace pengui
{

TreeViewIntCtrl::TreeViewIntCtrl(TreeView& owner) : _owner(owner) { set_size(Coord2D(100, 100)); }

void TreeViewIntCtrl::set_size(const Coord2D& size)
{
    _size = size;
    set_box(Rect(0, 0, size.x, size.y));
    update_line_list();
    update_selection_pic();
}

void TreeViewIntCtrl::set_line_spacing(int spacing)
{
    // The spacing divides heights and mouse positions, so it must not reach 0.
    _spacing = std::max(spacing, 1);
    update_line_list();
}

void TreeViewIntCtrl::set_indent_width(int width)
{
    _indent_width = width;
    update_line_layout();
}

void TreeViewIntCtrl::set_expand_pic(const Picture& folded, const Picture& expanded)
{
    _folded_pic   = folded;
    _expanded_pic = expanded;
}

void TreeViewIntCtrl::set_selection_color(long color)
{
    const auto c     = uint32_t(color);
    // Fills the pixel from the lowest byte up: 0x40FF8000 gives the bytes 0x00, 0x80, 0xFF, 0x40.
    _selection_color = AlphaRGB{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)};
    update_selection_pic();
}

void TreeViewIntCtrl::update_selection_pic()
{
    const Coord2D                 size(std::max(_size.x, 0), _spacing);
    basic::SharedPtr<SelDrawable> drawable_sptr(new SelDrawable(size));
    std::fill_n(drawable_sptr->get_data_ptr(), drawable_sptr->get_nbr_pix(), _selection_color);
    _selection_pic.set_data(drawable_sptr->do_use_pic_data());
    _selection_pic.set_box(Rect(0, 0, size.x, size.y));
    _selection_pic.set_src_clipper(Rect(0, 0, size.x, size.y));
    // The picture now shows the new pixels, so the old ones may go.
    _selection_sptr = drawable_sptr;
}

void TreeViewIntCtrl::update_line_list()
{
    const int nbr = std::max(_size.y, 0) / _spacing;
    // Only whole rows count: a height of 200 at a spacing of 12 gives 16 rows and leaves 8 pixels.
    _line_arr.resize((unsigned long)(nbr));
    for (TreeViewIntCtrlLine& line : _line_arr)
    {
        // Lines created by the resize have no control yet, and without one update_layout does
        // nothing.
        line.set_ctrl(*this);
        line.update_layout();
    }
}

void TreeViewIntCtrl::update_line_layout()
{
    for (TreeViewIntCtrlLine& line : _line_arr) { line.update_layout(); }
}

void TreeViewIntCtrl::refresh_item_list(std::vector<TreeViewFlatItem>& list, long start)
{
    const long nbr_lines = _line_arr.size();
    const auto list_len  = long(list.size());
    for (long i = 0; i < nbr_lines; ++i)
    {
        const long pos = start + i;
        if (pos >= 0 && pos < list_len) { _line_arr[i].set_data(list[size_t(pos)]); }
        else { _line_arr[i].clear(); }
    }
    invalidate_all();
}

int TreeViewIntCtrl::redraw(Redraw& msg)
{
    const Rect                r   = msg.get_dest_rect() - get_coord();
    RenderingBufferInterface& buf = msg.get_rend_buf_ref();
    for (long i = 0; i < _line_arr.size(); ++i)
    {
        // Moves the rectangle into the row's own coordinates: at a spacing of 12, row 3 gets it
        // shifted up by 36.
        _line_arr[i].redraw(buf, r - Coord2D(0, int(i) * _spacing));
    }
    return 0;
}

int TreeViewIntCtrl::mouse_click(MouseClick& msg)
{
    const Coord2D q = msg.get_pos() - get_coord();
    // Floor division: a point just above the area is row -1, not row 0.
    const int row = (q.y >= 0) ? q.y / _spacing : -1;
    // Also drops clicks on the strip below the last whole row.
    if (row < 0 || row >= get_nbr_lines()) { return 0; }
    const Coord2D p(q.x, q.y - row * _spacing);
    if (_line_arr[row].get_hit(p) == 1)
    {
        // Releases in the folding zone are ignored, otherwise the release would undo the folding
        // done by the press. Line clicks are passed on in either state.
        if (msg.get_state() != MouseMessage::RELEASED) { _owner.toggle_folding(row, msg); }
    }
    else { _owner.click_on_line(row, msg); }
    return 0;
}

int TreeViewIntCtrl::mouse_wheel_move(MouseWheelMove& msg)
{
    return _owner.use_scrollbar().send_message(msg);
}

}  // namespace pengui
