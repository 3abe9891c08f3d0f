/*
 * Stores a display by value with two optional pictures and paints the three in a fixed order from
 * back to front. D must derive from ScrScrollDispInterface, since the same object is handed out
 * through that base and directly as a D.
 */
#pragma once

#include "pengui/ctrl/scroll/ScrScrollCtrlInterface.h"

namespace pengui
{

// D: the display type, built with the control's visible size and margin rectangle.
template <class D> class ScrScrollCtrlTpl : public ScrScrollCtrlInterface
{
public:
    ScrScrollCtrlTpl(const Coord2D& size, const Rect& margin) : _display(size, margin) {}

    D&   use_disp_tpl() noexcept { return _display; }
    bool has_graduation_pic() const noexcept { return _graduation_flag; }
    bool has_screen_pic() const noexcept { return _screen_flag; }

    int redraw(Redraw& msg) override
    {
        // Moves the area into the control's own coordinates, which all three layers use.
        const Rect                r   = msg.get_dest_rect() - get_coord();
        RenderingBufferInterface& buf = msg.get_rend_buf_ref();
        if (_graduation_flag) { _graduation.blit(r, buf); }
        _display.redraw(r, buf);
        // Drawn last, so that it covers the display's edges.
        if (_screen_flag) { _screen.blit(r, buf); }
        return 0;
    }

protected:
    void do_set_graduation_pic(const Picture& pic) override
    {
        _graduation      = pic;
        _graduation_flag = true;
    }
    // Only the flag drops; the picture itself stays stored until the next set.
    void do_remove_graduation_pic() override { _graduation_flag = false; }
    void do_set_screen_pic(const Picture& pic) override
    {
        _screen      = pic;
        _screen_flag = true;
    }
    void                    do_remove_screen_pic() override { _screen_flag = false; }
    ScrScrollDispInterface& do_use_display() override { return _display; }

private:
    D       _display;
    Picture _graduation;
    bool    _graduation_flag = false;
    Picture _screen;
    bool    _screen_flag = false;
};

}  // namespace pengui
