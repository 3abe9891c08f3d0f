#pragma once

#include "basic/DynArray.h"
#include "pengui/menu/TextBox.h"
#include "pengui/text/TextFrame.h"

namespace pengui
{
class CtrlGroupItem;
class FontInterface;
}  // namespace pengui

// A text of several lines shown as a stack of single-line text boxes, line i of the text in box
// i: no wrapping, scrolling or editing. Line i sits at (x, y + i * line height) after every
// placing operation. With 0 lines every operation does nothing. Editor thread only.
class TextBoxMulti
{
public:
    explicit TextBoxMulti(int nbr_lines);
    TextBoxMulti(const TextBoxMulti&)            = delete;
    TextBoxMulti& operator=(const TextBoxMulti&) = delete;
    virtual ~TextBoxMulti()                      = default;

    // Cuts at each newline; lines past the text are emptied, text lines past the last box are
    // dropped. Null counts as an empty text.
    void set_text(const char* txt_0);
    void set_text_attrib(const pengui::FontInterface& font, long color,
                         pengui::TextFrame::Justification just);
    void set_coord(int x, int y);
    // Width and height of every line box (hit box and frame); the height is also the spacing.
    void set_dimension(int w, int line_h);
    void refresh_coord();
    void attach_to(pengui::CtrlGroupItem& group);
    void remove_from(pengui::CtrlGroupItem& group);
    void refresh_display();

    int              get_nbr_lines() const noexcept { return int(_line_arr.size()); }
    pengui::TextBox& use_line(int index) noexcept { return _line_arr[index]; }

private:
    basic::DynArray<pengui::TextBox> _line_arr;
    int                              _x      = 0;
    int                              _y      = 0;
    int                              _w      = 0;
    int                              _line_h = 0;
};
