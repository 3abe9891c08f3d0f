/*
 * Spreads one text over a fixed array of text boxes and applies style, size and position to each
 * in turn. Both set_coord() and set_dimension() end in refresh_coord(), so they can be called in
 * either order.
 */
#include "editor/browser/TextBoxMulti.h"

#include "pengui/win/CtrlGroupItem.h"

#include <algorithm>
#include <cstring>
#include <string>

TextBoxMulti::TextBoxMulti(int nbr_lines)
{
    // A negative count is treated as 0.
    _line_arr.resize((unsigned long)std::max(nbr_lines, 0));
}

void TextBoxMulti::set_text(const char* txt_0)
{
    const char* rest_0 = (txt_0 != nullptr) ? txt_0 : "";
    for (long i = 0; i < _line_arr.size(); ++i)
    {
        // With three boxes, "a\nb" gives "a", "b" and an empty line: once no newline is left, the
        // rest is used up and later boxes get an empty string.
        const char* nl_0 = std::strchr(rest_0, '\n');
        if (nl_0 != nullptr)
        {
            _line_arr[i].set_text(std::string(rest_0, nl_0).c_str());
            rest_0 = nl_0 + 1;
        }
        else
        {
            _line_arr[i].set_text(rest_0);
            rest_0 = "";
        }
    }
}

void TextBoxMulti::set_text_attrib(const pengui::FontInterface& font, long color,
                                   pengui::TextFrame::Justification just)
{
    for (long i = 0; i < _line_arr.size(); ++i)
    {
        _line_arr[i].set_font(font);
        _line_arr[i].set_font_color(color);
        _line_arr[i].set_justification(just);
    }
}

void TextBoxMulti::set_coord(int x, int y)
{
    _x = x;
    _y = y;
    refresh_coord();
}

void TextBoxMulti::set_dimension(int w, int line_h)
{
    _w      = w;
    _line_h = line_h;
    for (long i = 0; i < _line_arr.size(); ++i)
    {
        // The box starts at 0, 0 because refresh_coord() sets the position separately.
        _line_arr[i].set_box(pengui::Rect(0, 0, w, line_h));
        _line_arr[i].set_frame_size(pengui::Coord2D(w, line_h));
    }
    refresh_coord();
}

void TextBoxMulti::refresh_coord()
{
    for (long i = 0; i < _line_arr.size(); ++i)
    {
        _line_arr[i].set_rel_coord(pengui::Coord2D(_x, _y + int(i) * _line_h));
    }
}

void TextBoxMulti::attach_to(pengui::CtrlGroupItem& group)
{
    for (long i = 0; i < _line_arr.size(); ++i) { group.push_back(_line_arr[i]); }
}

void TextBoxMulti::remove_from(pengui::CtrlGroupItem& group)
{
    for (long i = 0; i < _line_arr.size(); ++i) { group.erase(_line_arr[i]); }
}

void TextBoxMulti::refresh_display()
{
    for (long i = 0; i < _line_arr.size(); ++i) { _line_arr[i].refresh_display(); }
}
