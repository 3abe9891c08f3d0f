/*
 * Composes pictures and lines of text in a memory buffer, then copies it whole to the surface in
 * end_draw. Drawing order matters, because a translucent picture blends with what the buffer
 * already holds. A single text frame serves all lines: its colour and justification are set once,
 * its text and size for each line.
 */
#include "pengui/msgbox/MsgBoxWindowBase.h"

#include "pengui/text/DefaultFont.h"
#include "pengui/text/FontInterface.h"
#include "sys/PngImage.h"

#include <algorithm>
#include <cstdint>

namespace pengui
{

MsgBoxWindowBase::MsgBoxWindowBase(std::unique_ptr<SurfaceInterface> surface_uptr,
                                   const Coord2D&                    size)
    : _surface_uptr(std::move(surface_uptr)), _buf(size)
{
    _frame.set_justification(TextFrame::Justification_LEFT);
    _frame.set_font_color(TEXT_COLOR);
}

void MsgBoxWindowBase::draw_picture(const sys::PngImage& picture, const sys::MsgBoxRect& rect)
{
    const int64_t pic_w  = picture.get_width();
    const int64_t pic_h  = picture.get_height();
    const int64_t rect_w = int64_t(rect._right) - rect._left;
    const int64_t rect_h = int64_t(rect._bottom) - rect._top;
    // Besides having nothing to draw, an empty rectangle would make the scaling below divide by
    // zero.
    if (pic_w == 0 || pic_h == 0 || rect_w <= 0 || rect_h <= 0) { return; }

    const Coord2D& size  = _buf.get_size();
    const int      x_beg = std::max<int>(rect._left, 0);
    const int      x_end = std::min<int>(rect._right, size.x);
    const int      y_beg = std::max<int>(rect._top, 0);
    const int      y_end = std::min<int>(rect._bottom, size.y);
    const uint8_t* src   = picture.use_rgba().data();
    AlphaRGB*      dst   = _buf.get_data_ptr();
    for (int y = y_beg; y < y_end; ++y)
    {
        // Measured from the uncut rectangle, so cutting at the window's edge does not shift the
        // picture. With 10 picture rows over 30, row offset 29 gives 29 * 10 / 30 = 9, the last
        // one; the result stays below pic_h.
        const int64_t sy  = (y - rect._top) * pic_h / rect_h;
        AlphaRGB*     row = dst + ptrdiff_t(y) * size.x;
        for (int x = x_beg; x < x_end; ++x)
        {
            const int64_t  sx = (x - rect._left) * pic_w / rect_w;
            const uint8_t* s  = src + (sy * pic_w + sx) * 4;
            const unsigned a  = s[3];
            AlphaRGB&      d  = row[x];
            // The source bytes are red, green, blue, alpha, while the buffer wants blue first.
            if (a == 255) { d = AlphaRGB{s[2], s[1], s[0], 0}; }
            else if (a != 0)
            {
                // Adding 127 rounds to the nearest value: fg 255 over bg 0 at a = 128 gives 32767
                // / 255 = 128.
                const auto mix = [a](unsigned fg, unsigned bg)
                { return uint8_t((fg * a + bg * (255 - a) + 127) / 255); };
                d = AlphaRGB{mix(s[2], d.b), mix(s[1], d.g), mix(s[0], d.r), 0};
            }
        }
    }
}

void MsgBoxWindowBase::draw_text_line(const std::string& line, int x, int baseline_y)
{
    const FontInterface& font = DefaultFont::use_instance();
    _frame.set_text(line.c_str());
    const std::string& shown = _frame.get_mapped_text();
    const long         width = font.compute_text_width(shown.data(), shown.size());
    if (width <= 0) { return; }
    // The frame ends at the window's right edge: in a window 400 wide, a 60-pixel line at x = 380
    // gets 20. An x at or beyond the edge leaves nothing to print.
    _frame.set_size(Coord2D(int(std::min<long>(width, _buf.get_size().x - int64_t(x))),
                            font.get_char_height()));
    if (_frame.get_size().x <= 0) { return; }
    // The buffer's pixel (0, 0) shows this point of the line's frame.
    const int top = baseline_y - FONT_BASELINE;
    // For x = 10 and baseline_y = 30, top is 22 and the rectangle starts at (-10, -22), which puts
    // the frame's corner at pixel (10, 22).
    font.print(Rect(-x, -top, _buf.get_size().x - x, _buf.get_size().y - top), _buf, _frame);
}

void MsgBoxWindowBase::end_draw()
{
    if (_surface_uptr == nullptr) { return; }
    // The buffer holds the surface only during the copy. do_present comes last so that it finds
    // the finished drawing there, and it is not called without a surface.
    _buf.set_context(_surface_uptr.get());
    _buf.blit(Coord2D(0, 0), _buf.get_size());
    _buf.set_context(nullptr);
    do_present();
}

}  // namespace pengui
