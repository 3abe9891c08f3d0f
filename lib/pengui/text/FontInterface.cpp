/*
 * Lays out and clips a line of text for the bitmap fonts. print() works out which buffer area
 * shows the frame, walks the text with a pen and passes the visible part of each glyph to the
 * derived class's blit_char(). clip_span() lets blit_char() limit a rectangle to the sheet and the
 * buffer by itself. The glyph list is empty until a derived constructor calls build_char_list().
 */
#include "pengui/text/FontInterface.h"

#include "pengui/text/TextFrame.h"

#include <algorithm>
#include <stdexcept>

namespace pengui
{

FontInterface::FontInterface(const Coord2D& pic_size) : _pic_size(pic_size)
{
    // Without a marker row the glyph table would be read from the row before the pixels.
    if (pic_size.y < 1)
    {
        throw std::runtime_error("pengui::FontInterface::FontInterface() : Font sheet height must "
                                 "be at least 1.");
    }
    if (pic_size.x < 0)
    {
        throw std::runtime_error("pengui::FontInterface::FontInterface() : Font sheet width is "
                                 "negative.");
    }
    // The last row holds markers, not glyph pixels.
    _char_h = pic_size.y - 1;
}

long FontInterface::compute_text_width(const char* txt_ptr, size_t len) const noexcept
{
    const size_t nbr_char = _char_list.size();
    long         tw       = 0;
    for (size_t i = 0; i < len; ++i)
    {
        // Through unsigned char, codes from 128 up stay positive indices where char is signed.
        const size_t code = static_cast<unsigned char>(txt_ptr[i]);
        if (code < nbr_char) { tw += _char_list[code].width; }
    }
    return tw;
}

void FontInterface::print(const Rect& r, RenderingBufferInterface& buf,
                          const TextFrame& frame) const
{
    // 64-bit: rectangles far out of range must not wrap into the buffer.
    using Pos         = long long;
    const Pos fw      = frame.get_size().x;
    const Pos fh      = frame.get_size().y;
    const Pos buf_w   = buf.get_size().x;
    const Pos buf_h   = buf.get_size().y;
    Pos       win_x   = 0;  // buffer column
    Pos       win_w   = 0;
    Pos       win_y   = 0;  // buffer row
    Pos       sheet_y = 0;
    Pos       win_h   = 0;

    // Finds the buffer columns that show the frame. With a frame 100 wide, r from -10 to 120 gives
    // columns 10 to 109; r from 20 to 80 gives 100 - 20 - 20 = 60 columns from 0.
    if (r.x1 <= 0)
    {
        win_x = -Pos(r.x1);
        win_w = fw;
    }
    else { win_w = fw - r.x1; }
    if (r.x2 < fw) { win_w -= fw - r.x2; }

    // The same for rows, but limited to the glyph height, as the text sits at the top of the
    // frame.
    const Pos lh = std::min(Pos(_char_h), fh);
    if (r.y1 <= 0)
    {
        win_y = -Pos(r.y1);
        win_h = lh;
    }
    else
    {
        // The frame's top rows are hidden, so reading starts that far down in the glyphs.
        sheet_y = r.y1;
        win_h   = lh - r.y1;
    }
    if (r.y2 < lh) { win_h -= lh - r.y2; }

    // A buffer smaller than r is clipped rather than overrun.
    win_w = std::min(win_w, buf_w - win_x);
    win_h = std::min(win_h, buf_h - win_y);
    if (win_w <= 0 || win_h <= 0) { return; }

    const std::string& txt  = frame.get_mapped_text();
    const int          just = frame.get_justification();
    Pos                j    = 0;
    if (just != TextFrame::Justification_LEFT)
    {
        // Negative when the text is wider than the frame; the window then cuts off its start.
        j = fw - compute_text_width(txt.data(), txt.size());
        if (just == TextFrame::Justification_CENTER) { j /= 2; }  // truncates toward zero
    }

    const long   color    = frame.get_font_color();
    const Pos    win_end  = win_x + win_w;
    const size_t nbr_char = _char_list.size();
    // The pen is a buffer column. A text 40 wide centred in a frame of 100 has j = 30; with r.x1 =
    // 20 it starts at column 10.
    Pos          pen      = j - r.x1;
    for (const char c : txt)
    {
        const size_t code = static_cast<unsigned char>(c);
        if (code >= nbr_char) { continue; }
        const CharDim& dim   = _char_list[code];
        const Pos      w     = dim.width;
        // Columns to cut from each side of the glyph. With the window at 0 to 100, a glyph 8 wide
        // at pen -3 loses 3 on the left, and one at pen 96 loses 4 on the right.
        const Pos      left  = std::max(win_x - pen, Pos(0));
        const Pos      right = std::max(pen + w - win_end, Pos(0));
        if (w > left + right)
        {
            const Rect src(int(dim.start + left), int(sheet_y), int(dim.start + w - right),
                           int(sheet_y + win_h));
            blit_char(src, Coord2D(int(pen + left), int(win_y)), buf, color);
        }
        // The pen moves for hidden glyphs too, otherwise the later ones would shift.
        pen += w;
    }
}

// Returns false and leaves span untouched when nothing is visible.
bool FontInterface::clip_span(const Rect& src, const Coord2D& pos,
                              const RenderingBufferInterface& buf, Span& span) const noexcept
{
    using Pos       = long long;
    Pos       sx1   = src.x1;
    Pos       sy1   = src.y1;
    Pos       dx    = pos.x;
    Pos       dy    = pos.y;
    // Source and destination move by the same amount, so that pixels keep their pairing. With
    // src.x1 = -2 and pos.x = -5 the cut is 5: reading starts at column 3, writing at column 0.
    const Pos cut_x = std::max({Pos(0) - sx1, Pos(0) - dx, Pos(0)});
    const Pos cut_y = std::max({Pos(0) - sy1, Pos(0) - dy, Pos(0)});
    sx1 += cut_x;
    dx += cut_x;
    sy1 += cut_y;
    dy += cut_y;
    const Pos sx2 = std::min(Pos(src.x2), Pos(_pic_size.x));
    // Stopping at _char_h keeps the marker row from being drawn.
    const Pos sy2 = std::min(Pos(src.y2), Pos(_char_h));
    const Pos w   = std::min(sx2 - sx1, Pos(buf.get_size().x) - dx);
    const Pos h   = std::min(sy2 - sy1, Pos(buf.get_size().y) - dy);
    if (w <= 0 || h <= 0) { return false; }
    span = Span{int(sx1), int(sy1), int(dx), int(dy), int(w), int(h)};
    return true;
}

}  // namespace pengui
