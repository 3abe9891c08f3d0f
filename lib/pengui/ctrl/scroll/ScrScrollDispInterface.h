#pragma once

#include "pengui/pic/AlphaRGB.h"
#include "pengui/geom/Coord2D.h"
#include "pengui/geom/Rect.h"
#include "pengui/win/RenderingBufferInterface.h"

namespace pengui
{

// A horizontally scrolling off-screen display: a renderer draws one new column at a time into
// the back buffer, at the drawing offset, and scrolls by one pixel per column; the display shows
// the most recent columns. GUI thread only.
class ScrScrollDispInterface
{
public:
    ScrScrollDispInterface()                                         = default;
    ScrScrollDispInterface(const ScrScrollDispInterface&)            = delete;
    ScrScrollDispInterface& operator=(const ScrScrollDispInterface&) = delete;
    virtual ~ScrScrollDispInterface()                                = default;

    RenderingBufferInterface& use_back_buffer() { return do_use_back_buffer(); }
    // Writes the back buffer position of drawing point (0, 0): the column that the next scroll
    // brings into view, in the first visible row.
    void get_drawing_offset(Coord2D& pos) const { do_get_drawing_offset(pos); }
    int  get_height() const { return do_get_height(); }
    void scroll(int nbr_pix) { do_scroll(nbr_pix); }
    void set_filling_color(const AlphaRGB& color) { do_set_filling_color(color); }
    void enable_prefilling(bool flag) { do_enable_prefilling(flag); }
    void clear_buffers() { do_clear_buffers(); }
    // Draws the visible window at (0, 0)-(w, h) of the caller's frame, clipped to r.
    void redraw(const Rect& r, RenderingBufferInterface& buf) { do_redraw(r, buf); }

protected:
    virtual RenderingBufferInterface& do_use_back_buffer()                                    = 0;
    virtual void                      do_get_drawing_offset(Coord2D& pos) const               = 0;
    virtual int                       do_get_height() const                                   = 0;
    virtual void                      do_scroll(int nbr_pix)                                  = 0;
    virtual void                      do_set_filling_color(const AlphaRGB& color)             = 0;
    virtual void                      do_enable_prefilling(bool flag)                         = 0;
    virtual void                      do_clear_buffers()                                      = 0;
    virtual void                      do_redraw(const Rect& r, RenderingBufferInterface& buf) = 0;
};

}  // namespace pengui
