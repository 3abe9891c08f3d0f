/*
 * Plays a there-and-back animation on a press and reports the press as a custom event, without
 * writing the control's value. A click restarts the timer, notifications compute the position
 * until the transition time has passed, and redraw shows the matching frame. The listener hears of
 * the press even when no animation runs.
 */
#include "pengui/ctrl/button/PushButton.h"

#include "pengui/win/GraphicMessage.h"
#include "sys/fnc.h"

#include <cmath>

namespace pengui
{

PushButton::PushButton() { button::resize_frames(_frame_arr, _nbr_frames); }

PushButton::PushButton(const Coord2D& rel_coord, EventListenerInterface* listener_ptr, double val,
                       const Coord2D& size)
    : ControlInterface(rel_coord, listener_ptr, val, size)
{
    button::resize_frames(_frame_arr, _nbr_frames);
}

PushButton::~PushButton() { stop_user_action(); }

void PushButton::set_graduation_pic(const Picture& pic)
{
    _graduation = pic;
    _pic_flags |= PicFlags_GRADUATION;
}

void PushButton::set_selection_pic(const Picture& pic)
{
    _selection = pic;
    _pic_flags |= PicFlags_SELECTION;
}

void PushButton::set_top_pic(const Picture& pic)
{
    _top = pic;
    _pic_flags |= PicFlags_TOP;
}

void PushButton::set_nbr_button_frames(int nbr)
{
    _nbr_frames = nbr;
    button::resize_frames(_frame_arr, nbr);
}

void PushButton::set_button_pic(int index, const Picture& pic)
{
    button::set_frame_pic(_frame_arr, index, pic);
}

void PushButton::remove_button_pic(int index) { button::remove_frame_pic(_frame_arr, index); }

void PushButton::show_top_pic(bool flag)
{
    _top_pic_shown_flag = flag;
    refresh_display();
}

int PushButton::mouse_click(MouseClick& msg)
{
    if (msg.get_state() == MouseMessage::RELEASED || !is_enable()) { return 0; }
    // A press during an animation drops the old timer first, so the new one starts over with its
    // own id.
    stop_user_action();
    if (!(std::fabs(_transition_time) < 1e-9))
    {
        if (button::start_timer(*this, TIMER_PERIOD, _timer_id) == 0)
        {
            _anim_start_time = sys::get_time_stamp();
        }
    }
    send_custom_event(Event_PRESSED, &msg);
    return 1;
}

int PushButton::notify(Notify& msg)
{
    const double t = _transition_time;
    const double e = msg.get_time_stamp() - _anim_start_time;
    const int    n = _nbr_frames;
    if (e >= t)
    {
        _anim_pos = 0;
        stop_user_action();
    }
    else if (n < 2) { _anim_pos = 1.0; }
    else
    {
        // First half climbs from frame 1 to the last frame, second half comes back to frame 0.
        const double k = (n - 1.5) / (n - 1);
        _anim_pos      = (e <= t / 2) ? 1 - k + k * 2 * e / t : k * 2 * (1 - e / t);
    }
    refresh_display();
    return 0;
}

void PushButton::stop_user_action() { button::stop_timer(*this, _timer_id); }

int PushButton::redraw(Redraw& msg)
{
    const Rect                r   = msg.get_dest_rect() - get_coord();
    RenderingBufferInterface& buf = msg.get_rend_buf_ref();
    if ((_pic_flags & PicFlags_GRADUATION) != 0) { _graduation.blit(r, buf); }
    // Only the frame strip fades when the button is disabled; the other pictures keep full
    // opacity.
    button::draw_frame(_frame_arr, _anim_pos, r, buf, is_enable() ? 1.f : _disabled_transparency);
    if ((_pic_flags & PicFlags_SELECTION) != 0) { _selection.blit(r, buf); }
    // Needs both a picture that has been set and the separate show flag, so hiding it keeps the
    // picture.
    if ((_pic_flags & PicFlags_TOP) != 0 && _top_pic_shown_flag) { _top.blit(r, buf); }
    redraw_top_layer(msg, 0, 0);
    return 0;
}

}  // namespace pengui
