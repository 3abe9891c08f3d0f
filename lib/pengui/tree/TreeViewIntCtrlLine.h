#pragma once

#include "pengui/geom/Coord2D.h"
#include "pengui/geom/Rect.h"
#include "pengui/text/TextFrame.h"

namespace pengui
{

class RenderingBufferInterface;
class TreeViewFlatItem;
class TreeViewIntCtrl;

// One row of a tree view's line area. It copies what it shows from its item (text, colour,
// flags), so drawing never reads the tree. Line coordinates: (0, 0) is the row's top-left; the
// text frame starts at the indentation, and the part left of it is the folding zone.
// GUI thread only.
class TreeViewIntCtrlLine
{
public:
    TreeViewIntCtrlLine();
    TreeViewIntCtrlLine(const TreeViewIntCtrlLine&)            = default;
    TreeViewIntCtrlLine& operator=(const TreeViewIntCtrlLine&) = default;
    virtual ~TreeViewIntCtrlLine()                             = default;

    void set_ctrl(const TreeViewIntCtrl& ctrl) noexcept { _ctrl_ptr = &ctrl; }
    void set_data(const TreeViewFlatItem& item);
    // The line draws nothing until the next set_data.
    void clear() noexcept { _data_flag = false; }
    void update_layout();

    // 1 in the folding zone, else 0.
    int  get_hit(const Coord2D& pos) const noexcept;
    void redraw(RenderingBufferInterface& buf, const Rect& r) const;

    const TextFrame& use_text_frame() const noexcept { return _frame; }
    int              get_indent_lvl() const noexcept { return _indent_lvl; }
    int              get_indent_pix() const noexcept { return _indent_pix; }
    bool             has_icon() const noexcept { return _icon_flag; }
    bool             is_expanded() const noexcept { return _expanded_flag; }
    bool             has_data() const noexcept { return _data_flag; }
    bool             is_selected() const noexcept { return _selected_flag; }

private:
    TextFrame              _frame;
    const TreeViewIntCtrl* _ctrl_ptr      = nullptr;  // not owned
    int                    _indent_lvl    = 0;
    int                    _indent_pix    = 0;  // min(level x indentation width, area width)
    bool                   _icon_flag     = false;
    bool                   _expanded_flag = false;
    bool                   _data_flag     = false;
    bool                   _selected_flag = false;
};

}  // namespace pengui
