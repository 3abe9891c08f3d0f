/*
 * Filters the mouse, tick and draw calls a control receives and passes what remains to its do_
 * hooks. Drawing and mouse input need a visible control, and mouse input also a point inside its
 * rectangle or a captured control; ticks pass unfiltered. mouse_up and mouse_move return true when
 * the event may propagate further.
 */
#include "Questrel3/ControlBase.h"

#include "Questrel3/WindowBase.h"

#include <utility>

ControlBase::ControlBase(WindowBase& window, std::string name, ListenerBase* listener_ptr)
    : _window(window), _listener_ptr(listener_ptr)
{
    // Without a listener the name stays empty, and get_name() returns an empty string.
    if (listener_ptr != nullptr) { _name = std::move(name); }
}

void ControlBase::set_layout(int x, int y, int w, int h) noexcept
{
    _x = x;
    _y = y;
    _w = w;
    _h = h;
}

bool ControlBase::is_in(int x, int y) const noexcept
{
    // Right and bottom edges are outside: _x = 10 and _w = 5 cover 10 to 14. The sums are widened
    // so they cannot overflow int.
    return x >= _x && y >= _y && (long long)(x) < (long long)(_x) + _w &&
           (long long)(y) < (long long)(_y) + _h;
}

void ControlBase::show()
{
    _visible_flag = true;
    invalidate();
}

void ControlBase::hide()
{
    _visible_flag      = false;
    // mouse_move does nothing while hidden, so a flag left set would suppress do_mouse_enter after
    // the next show().
    _mouse_inside_flag = false;
    invalidate();
}

void ControlBase::invalidate() { _window.invalidate(); }

void ControlBase::notify()
{
    if (_listener_ptr != nullptr) { _listener_ptr->notify(_name); }
}

void ControlBase::tick() { do_tick(); }

void ControlBase::draw(installer::platform::Canvas& canvas)
{
    if (_visible_flag) { do_draw(canvas); }
}

void ControlBase::mouse_down(int x, int y)
{
    if ((is_in(x, y) || _captured_flag) && _visible_flag) { do_mouse_down(x, y); }
}

bool ControlBase::mouse_up(int x, int y)
{
    if (!is_in(x, y) && !_captured_flag) { return true; }
    if (!_visible_flag) { return true; }
    if (!_captured_flag)
    {
        do_mouse_up(x, y);
        return true;
    }
    // Asked before do_mouse_up, which may change the state the answer depends on.
    const bool propagate = do_need_propagation();
    do_mouse_up(x, y);
    return propagate;
}

bool ControlBase::mouse_move(int x, int y)
{
    if (!_visible_flag) { return true; }
    if (!is_in(x, y) && !_captured_flag)
    {
        if (_mouse_inside_flag)
        {
            do_mouse_leave(x, y);
            _mouse_inside_flag = false;
        }
        return true;
    }
    if (!_mouse_inside_flag)
    {
        _mouse_inside_flag = true;
        do_mouse_enter(x, y);
    }
    do_mouse_over(x, y);
    return !_captured_flag || do_need_propagation();
}

void ControlBase::draw_image(installer::platform::Canvas& canvas, const installer::platform::Image& img)
{
    draw_image(canvas, img, _x, _y);
}

void ControlBase::draw_image(installer::platform::Canvas& canvas, const installer::platform::Image& img,
                             int x, int y)
{
    const int h = _window.get_height();
    // The canvas counts y upward: in a window 400 high, a 50 high picture at y = 30 is drawn at
    // 320.
    canvas.draw_image(img, x, h - y - img.height, img.width, img.height);
}

void ControlBase::draw_image(installer::platform::Canvas& canvas, const installer::platform::Image& img,
                             int x, int y, int clip_x, int clip_y, int clip_w, int clip_h)
{
    const int h = _window.get_height();
    canvas.save();
    canvas.clip_rect(clip_x, h - clip_y - clip_h, clip_w, clip_h);
    draw_image(canvas, img, x, y);
    canvas.restore();
}
