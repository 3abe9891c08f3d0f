#pragma once

#include "pengui/geom/Coord2D.h"

#include <string>

namespace pengui
{

// One line of text with its size, justification and colour, drawn by a FontInterface.
// Main thread only: the mapped text is a cache rebuilt by a const accessor.
class TextFrame
{
public:
    // Any value other than left and centred aligns the text to the right.
    enum Justification : int
    {
        Justification_LEFT   = 0,
        Justification_CENTER = 1,
        Justification_RIGHT  = 2
    };

    static constexpr long DEFAULT_COLOR = 0x808080;

    TextFrame();

    void           set_size(const Coord2D& size) noexcept { _size = size; }
    const Coord2D& get_size() const noexcept { return _size; }

    void          set_justification(Justification just) noexcept { _justification = just; }
    Justification get_justification() const noexcept { return _justification; }

    // 0x00RRGGBB.
    void set_font_color(long color) noexcept { _font_color = color; }
    void set_font_color(int red, int green, int blue) noexcept
    {
        _font_color = (long(red) << 16) + (long(green) << 8) + long(blue);
    }
    long get_font_color() const noexcept { return _font_color; }

    // Null clears the text.
    void               set_text(const char* txt_0);
    const std::string& get_text() const noexcept { return _text; }
    // The text with each character passed through SystemFnc::map_char_for_disp.
    const std::string& get_mapped_text() const;

private:
    Coord2D             _size;
    Justification       _justification = Justification_LEFT;
    long                _font_color    = DEFAULT_COLOR;
    std::string         _text;
    mutable std::string _mapped_text;
    mutable bool        _mapped_valid_flag = false;
};

}  // namespace pengui
