#pragma once

#include "basic/DynArray.h"
#include "basic/SharedPtr.h"
#include "pengui/pic/AlphaPicData24.h"
#include "pengui/pic/AlphaRGB.h"
#include "pengui/ctrl/ControlInterface.h"
#include "pengui/pic/Picture.h"
#include "pengui/pic/PictureDrawableTpl.h"
#include "pengui/tree/TreeViewFlatItem.h"
#include "pengui/tree/TreeViewIntCtrlLine.h"

#include <vector>

namespace pengui
{

class FontInterface;
class TreeView;

// The line area of a tree view: draws its rows and turns clicks into line clicks or folding
// requests for its tree view. Row i covers pixel rows i x spacing to (i + 1) x spacing - 1;
// the remainder at the bottom belongs to no row. GUI thread only.
class TreeViewIntCtrl : public ControlInterface
{
public:
    static constexpr int DEFAULT_SPACING = 12;  // pixels per line

    explicit TreeViewIntCtrl(TreeView& owner);

    int redraw(Redraw& msg) override;
    // Presses and releases alike, whether or not the control is enabled.
    int mouse_click(MouseClick& msg) override;
    // Handed to the tree view's scroll bar, which turns it into unit steps.
    int mouse_wheel_move(MouseWheelMove& msg) override;

    void set_size(const Coord2D& size);
    void set_font(const FontInterface& font) noexcept { _font_ptr = &font; }
    // Below 1 counts as 1. The selection picture keeps its height until the next set_size.
    void set_line_spacing(int spacing);
    void set_indent_width(int width);
    void set_expand_pic(const Picture& folded, const Picture& expanded);
    // 0xAARRGGBB: the alpha byte is the band's opacity.
    void set_selection_color(long color);
    void update_selection_pic();
    // A new number of lines replaces every line by an empty one.
    void update_line_list();
    void update_line_layout();
    // Lines past the end of the list are cleared.
    void refresh_item_list(std::vector<TreeViewFlatItem>& list, long start);

    const Coord2D&             use_size() const noexcept { return _size; }
    const FontInterface*       use_font() const noexcept { return _font_ptr; }
    int                        get_line_spacing() const noexcept { return _spacing; }
    int                        get_indent_width() const noexcept { return _indent_width; }
    int                        get_nbr_lines() const noexcept { return int(_line_arr.size()); }
    const Picture&             use_folded_pic() const noexcept { return _folded_pic; }
    const Picture&             use_expanded_pic() const noexcept { return _expanded_pic; }
    const Picture&             use_selection_pic() const noexcept { return _selection_pic; }
    const TreeViewIntCtrlLine& use_line(int index) const noexcept { return _line_arr[index]; }

private:
    using SelDrawable = PictureDrawableTpl<AlphaPicData24>;

    TreeView&                            _owner;
    basic::DynArray<TreeViewIntCtrlLine> _line_arr;
    Coord2D                              _size{100, 100};
    Picture                              _folded_pic;
    Picture                              _expanded_pic;
    Picture                              _selection_pic;
    basic::SharedPtr<SelDrawable>        _selection_sptr;
    const FontInterface*                 _font_ptr     = nullptr;  // not owned
    int                                  _spacing      = DEFAULT_SPACING;
    int                                  _indent_width = 0;  // pixels per level
    // No band until the owner sets a colour: fully transparent.
    AlphaRGB _selection_color{0, 0, 0, 0};
};

}  // namespace pengui
