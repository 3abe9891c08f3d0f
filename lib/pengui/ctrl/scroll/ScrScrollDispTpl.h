#pragma once

#include "pengui/pic/Picture.h"
#include "pengui/ctrl/scroll/ScrScrollDispInterface.h"
#include "pengui/pic/fnc.h"

#include <algorithm>

namespace pengui
{

// T: the back buffer's drawable type. With the visible size (w, h) and the margin rectangle m
// (drawing may spill -m.x1 pixels left, -m.y1 above, m.y2 below and m.x2 beyond the newest
// column), the back buffer holds a left margin of -m.x1 columns, a ring of P = w + m.x2 columns
// and an overflow of m.x2 columns that is folded back onto the ring's start at the wrap. The
// window shows ring columns c - w to c - 1 (modulo P); scrolling never moves the window's
// pixels, only an m.x2-wide strip once per P columns.
// Margins on the wrong side of the visible area count as 0, and sizes below 0 as 0; a display
// whose ring is empty (no width, no right margin) neither scrolls nor draws.
template <class T> class ScrScrollDispTpl : public ScrScrollDispInterface
{
public:
    ScrScrollDispTpl(const Coord2D& size, const Rect& margin)
        : _margin(std::min(margin.x1, 0), std::min(margin.y1, 0), std::max(margin.x2, 0),
                  std::max(margin.y2, 0)),
          _size(std::max(size.x, 0), std::max(size.y, 0)),
          _buf_size(_size.x + 2 * _margin.x2 - _margin.x1, _size.y + _margin.y2 - _margin.y1),
          _back(_buf_size), _period(_size.x + _margin.x2), _cur_col(_size.x)
    {
        _pic.set_data(_back.do_use_pic_data());
        pengui_fnc_fill_buffer(_back, _fill_color);
    }

    const Rect&    get_margin() const noexcept { return _margin; }
    const Coord2D& get_size() const noexcept { return _size; }
    const Coord2D& get_buf_size() const noexcept { return _buf_size; }
    int            get_period() const noexcept { return _period; }
    int            get_cur_col() const noexcept { return _cur_col; }
    bool           is_prefilling() const noexcept { return _prefill_flag; }
    const Picture& use_pic() const noexcept { return _pic; }

protected:
    RenderingBufferInterface& do_use_back_buffer() override { return _back; }

    void do_get_drawing_offset(Coord2D& pos) const override
    {
        pos = Coord2D(_cur_col - _margin.x1, -_margin.y1);
    }

    int do_get_height() const override { return _size.y; }

    void do_scroll(int nbr_pix) override
    {
        for (int k = 0; k < nbr_pix; ++k) { scroll_one(); }
    }

    void do_set_filling_color(const AlphaRGB& color) override { _fill_color = color; }
    void do_enable_prefilling(bool flag) override { _prefill_flag = flag; }
    void do_clear_buffers() override { pengui_fnc_fill_buffer(_back, _fill_color); }

    void do_redraw(const Rect& r, RenderingBufferInterface& buf) override
    {
        const int w = _size.x;
        const int h = _size.y;
        if (_period <= 0 || w <= 0 || h <= 0) { return; }
        const int   start = (_cur_col - w + _period) % _period;
        const int   first = std::min(w, _period - start);
        const Rect& m     = _margin;
        _pic.set_src_clipper(Rect(start - m.x1, -m.y1, start - m.x1 + first, -m.y1 + h));
        _pic.set_box(Rect(m.x1 - start, m.y1, m.x1 - start + first, m.y1 + h));
        _pic.blit(r, buf);
        if (first < w)
        {
            _pic.set_src_clipper(Rect(-m.x1, -m.y1, -m.x1 + w - first, -m.y1 + h));
            _pic.set_box(Rect(m.x1 + first, m.y1, m.x1 + w, m.y1 + h));
            _pic.blit(r, buf);
        }
    }

private:
    void scroll_one() noexcept
    {
        if (_period <= 0) { return; }
        AlphaRGB* pix_ptr = _back.get_data_ptr();
        const int stride  = _buf_size.x;
        const int row_beg = -_margin.y1;
        const int row_end = row_beg + _size.y;
        if (_prefill_flag)
        {
            const int col = _cur_col + _margin.x2 - _margin.x1;
            for (int y = row_beg; y < row_end; ++y) { pix_ptr[y * stride + col] = _fill_color; }
        }
        ++_cur_col;
        if (_cur_col >= _period)
        {
            const int dst = -_margin.x1;
            const int src = _period - _margin.x1;
            for (int y = row_beg; y < row_end; ++y)
            {
                AlphaRGB* row_ptr = pix_ptr + y * stride;
                std::copy(row_ptr + src, row_ptr + src + _margin.x2, row_ptr + dst);
            }
            _cur_col = 0;
        }
    }

    Rect     _margin;
    Coord2D  _size;
    Coord2D  _buf_size;
    T        _back;
    Picture  _pic;
    AlphaRGB _fill_color{0, 0, 0, 0};
    int      _period;
    int      _cur_col;
    bool     _prefill_flag = true;
};

}  // namespace pengui
