#pragma once

#include "pengui/geom/Coord2D.h"
#include "pengui/geom/Rect.h"
#include "pengui/win/RenderingBufferInterface.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pengui
{

class TextFrame;

// A bitmap font: one sheet holds every glyph side by side, rows 0 to H - 2; row H - 1 is the
// marker row, whose runs of equal values give the glyphs' columns (glyph g draws code g). Glyphs
// carry their own spacing: the pen moves by the glyph's width, with no kerning. Main thread only;
// drawing allocates nothing.
class FontInterface
{
public:
    struct CharDim
    {
        int32_t width = 0;  // columns, the marker run's length
        int32_t start = 0;  // first column in the sheet
    };
    using CharList = std::vector<CharDim>;

    FontInterface(const FontInterface&)            = delete;
    FontInterface& operator=(const FontInterface&) = delete;
    virtual ~FontInterface()                       = default;

    const Coord2D&  get_pic_size() const noexcept { return _pic_size; }
    int             get_char_height() const noexcept { return _char_h; }
    const CharList& use_char_list() const noexcept { return _char_list; }

    // Draws the frame's text into the buffer. r is the part of frame space that the buffer shows
    // (buffer pixel (0, 0) shows frame point (r.x1, r.y1)); the text is top-aligned in the frame
    // and justified in its width. Nothing is drawn outside the frame, nor outside the buffer.
    void print(const Rect& r, RenderingBufferInterface& buf, const TextFrame& frame) const;

    // Width in pixels of a line of codes; a code without a glyph counts 0.
    long compute_text_width(const char* txt_ptr, size_t len) const noexcept;

    // Draws the sheet rectangle src (glyph rows only) with its top-left corner at pos in the
    // buffer, in the colour 0x00RRGGBB where the font uses one. Parts outside the sheet's glyph
    // rows or outside the buffer are left out.
    virtual void blit_char(const Rect& src, const Coord2D& pos, RenderingBufferInterface& buf,
                           long color) const = 0;

protected:
    // Throws std::runtime_error when the sheet has no marker row (height below 1) or a negative
    // width.
    explicit FontInterface(const Coord2D& pic_size);

    // Reads the marker row; marker_at(x) gives its value at column x.
    template <typename F> void build_char_list(F marker_at)
    {
        _char_list.clear();
        int run_start = 0;
        int run_val   = (_pic_size.x > 0) ? int(marker_at(0)) : 0;
        for (int x = 1; x < _pic_size.x; ++x)
        {
            const int val = int(marker_at(x));
            if (val != run_val)
            {
                _char_list.push_back(CharDim{x - run_start, run_start});
                run_start = x;
                run_val   = val;
            }
        }
        _char_list.push_back(CharDim{_pic_size.x - run_start, run_start});
    }

    // The part of a drawn span that lies in the sheet's glyph rows and in the buffer.
    struct Span
    {
        int src_x = 0;
        int src_y = 0;
        int dst_x = 0;
        int dst_y = 0;
        int w     = 0;
        int h     = 0;
    };
    bool clip_span(const Rect& src, const Coord2D& pos, const RenderingBufferInterface& buf,
                   Span& span) const noexcept;

private:
    CharList _char_list;
    Coord2D  _pic_size;
    int      _char_h = 0;  // sheet height - 1
};

}  // namespace pengui
