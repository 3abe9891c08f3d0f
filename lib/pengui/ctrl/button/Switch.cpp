/*
 * Draws a selector from the picture of its current position and turns a press on one of the
 * position pictures into a value from 0 to 1. mouse_click finds the position, sets the value and
 * captures the mouse. Release, loss of capture and destruction end the gesture through
 * _mouse_captured_flag, which also blocks a second press meanwhile.
 */
#include "pengui/ctrl/button/Switch.h"

#include "pengui/win/GraphicMessage.h"

namespace pengui
{

Switch::Switch() { button::resize_frames(_pos_arr, _nbr_pos); }

Switch::Switch(const Coord2D& rel_coord, EventListenerInterface* listener_ptr, double val,
               const Coord2D& size)
    : ControlInterface(rel_coord, listener_ptr, val, size)
{
    button::resize_frames(_pos_arr, _nbr_pos);
}

Switch::~Switch() { stop_user_action(); }

void Switch::set_graduation_pic(const Picture& pic)
{
    _graduation = pic;
    _pic_flags |= PicFlags_GRADUATION;
}

void Switch::set_selection_pic(const Picture& pic)
{
    _selection = pic;
    _pic_flags |= PicFlags_SELECTION;
}

void Switch::set_nbr_buttons(int nbr)
{
    _nbr_pos = nbr;
    button::resize_frames(_pos_arr, nbr);
}

void Switch::set_button_pic(int index, const Picture& pic)
{
    button::set_frame_pic(_pos_arr, index, pic);
}

void Switch::remove_button_pic(int index) { button::remove_frame_pic(_pos_arr, index); }

int Switch::mouse_click(MouseClick& msg)
{
    if (msg.get_state() == MouseMessage::RELEASED)
    {
        stop_user_action();
        return 0;
    }
    if (_mouse_captured_flag || !is_enable()) { return 0; }
    const Coord2D p = msg.get_pos() - get_coord();
    const int     n = int(_pos_arr.size());
    if (n < 1) { return 0; }
    int index = 0;
    // Where pictures overlap, the lowest index wins. A hit on index 3 of 5 gives 3 / 4 = 0.75.
    while (index < n && !_pos_arr[index].pic.check_point(p)) { ++index; }
    if (index >= n) { return 0; }
    // A single position has nowhere else to go: it stands for 0.
    const double val = (n > 1) ? double(index) / (n - 1) : 0.0;
    set_val_user(val, PRIORITY);
    // Raised before the request and lowered again on refusal; left up, it would make later presses
    // be ignored.
    _mouse_captured_flag = true;
    MouseCapture cap(*this, MouseCapture::ABSOLUTE);
    if (mouse_capture(cap) != 0) { _mouse_captured_flag = false; }
    return 0;
}

void Switch::stop_user_action()
{
    if (!_mouse_captured_flag) { return; }
    MouseRelease rel(*this);
    // A failed release keeps the flag, so that a later call tries again.
    if (mouse_release(rel) == 0) { _mouse_captured_flag = false; }
}

int Switch::mouse_capture_lost(MouseCaptureLost&)
{
    _mouse_captured_flag = false;
    return 0;
}

int Switch::redraw(Redraw& msg)
{
    const Rect                r   = msg.get_dest_rect() - get_coord();
    RenderingBufferInterface& buf = msg.get_rend_buf_ref();
    // Painted from back to front: graduation, current position, highlights by rising level, then
    // the selection picture while activated.
    if ((_pic_flags & PicFlags_GRADUATION) != 0) { _graduation.blit(r, buf); }
    button::draw_frame(_pos_arr, get_val(), r, buf);
    for (int level = 0; level < NBR_HIGHLIGHTS; ++level)
    {
        if (is_highlighted(level) && has_highlight_pic(level))
        {
            use_highlight_pic(level).blit(r, buf);
        }
    }
    if ((_pic_flags & PicFlags_SELECTION) != 0 && is_activated()) { _selection.blit(r, buf); }
    redraw_top_layer(msg, 0, 0);
    return 0;
}

}  // namespace pengui
