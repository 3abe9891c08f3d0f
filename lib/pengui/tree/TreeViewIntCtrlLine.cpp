/*
 * Holds and draws one row: set_data copies an item and computes the layout, and redraw paints the
 * selection band, the icon and the text in that order, so the band lies underneath.
 */
#include "pengui/tree/TreeViewIntCtrlLine.h"

#include "pengui/text/FontInterface.h"
#include "pengui/tree/TreeViewFlatItem.h"
#include "pengui/tree/TreeViewIntCtrl.h"
#include "pengui/tree/TreeViewNode.h"

#include <algorithm>
#include <cstdint>

namespace pengui
{

TreeViewIntCtrlLine::TreeViewIntCtrlLine()
{
    _frame.set_justification(TextFrame::Justification_LEFT);
}

void TreeViewIntCtrlLine::set_data(const TreeViewFlatItem& item)
{
    const TreeViewNode& node = item.use_node();
    _indent_lvl              = item.get_indent_lvl();
    _frame.set_text(node.get_text().c_str());
    _frame.set_font_color(node.get_color());
    _selected_flag = node.is_selected();
    // The root line never folds: its children are always the rest of the list.
    _icon_flag = (!node.use_child_list().empty() && _indent_lvl >= 1);
    if (_icon_flag) { _expanded_flag = node.is_expanded(); }
    _data_flag = true;
    update_layout();
}

void TreeViewIntCtrlLine::update_layout()
{
    if (_ctrl_ptr == nullptr) { return; }
    const int     area_w = std::max(_ctrl_ptr->use_size().x, 0);
    // Multiplied in 64 bits so that deep levels cannot overflow before the clamp. Level 3 at 16
    // pixels gives 48, which leaves 152 of a 200-pixel area for the text.
    const int64_t ind    = int64_t(std::max(_indent_lvl, 0)) * _ctrl_ptr->get_indent_width();
    _indent_pix          = int(std::clamp(ind, int64_t(0), int64_t(area_w)));
    _frame.set_size(Coord2D(area_w - _indent_pix, _ctrl_ptr->get_line_spacing()));
}

int TreeViewIntCtrlLine::get_hit(const Coord2D& pos) const noexcept
{
    // The whole indentation counts, with or without an icon. At level 0 it is 0 wide, so no x from
    // 0 up hits it.
    return (pos.x < _indent_pix) ? 1 : 0;
}

void TreeViewIntCtrlLine::redraw(RenderingBufferInterface& buf, const Rect& r) const
{
    if (!_data_flag || _ctrl_ptr == nullptr) { return; }
    // The icon and the text are placed from the end of the indentation; the band uses r and starts
    // at the row's left edge.
    const Rect t = r - Coord2D(_indent_pix, 0);
    if (_selected_flag) { _ctrl_ptr->use_selection_pic().blit(r, buf); }
    if (_icon_flag)
    {
        const Picture& icon =
            _expanded_flag ? _ctrl_ptr->use_expanded_pic() : _ctrl_ptr->use_folded_pic();
        if (icon.has_data()) { icon.blit(t, buf); }
    }
    const FontInterface* font_ptr = _ctrl_ptr->use_font();
    if (font_ptr != nullptr) { font_ptr->print(t, buf, _frame); }
}

}  // namespace pengui
