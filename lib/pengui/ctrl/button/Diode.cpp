/*
 * Animates an indicator from a timer that runs while the control is shown. Each notification first
 * raises the tick event, then moves the animation position if a transition is under way, and
 * redraw turns that position into a frame. Ending a transition clears only the animating flag, so
 * ticks go on until the control is hidden or destroyed.
 */
#include "pengui/ctrl/button/Diode.h"

#include "pengui/win/GraphicMessage.h"
#include "sys/fnc.h"

#include <algorithm>
#include <cmath>

namespace pengui
{

Diode::~Diode() { desactivate_diode(); }

void Diode::set_graduation_pic(const Picture& pic)
{
    _graduation = pic;
    _pic_flags |= PicFlags_GRADUATION;
}

void Diode::set_selection_pic(const Picture& pic)
{
    _selection = pic;
    _pic_flags |= PicFlags_SELECTION;
}

void Diode::set_nbr_button_frames(int nbr)
{
    _nbr_frames = nbr;
    button::resize_frames(_frame_arr, nbr);
}

void Diode::set_button_pic(int index, const Picture& pic)
{
    button::set_frame_pic(_frame_arr, index, pic);
}

void Diode::remove_button_pic(int index) { button::remove_frame_pic(_frame_arr, index); }

void Diode::start_anim()
{
    _animating_flag  = true;
    _anim_start_time = sys::get_time_stamp();
    refresh_time_var(_anim_start_time);
}

void Diode::activate_diode()
{
    // Starting a second timer would overwrite the id, and the first could no longer be stopped.
    if (_timer_id < 0) { button::start_timer(*this, _refresh_period, _timer_id); }
}

void Diode::desactivate_diode() { button::stop_timer(*this, _timer_id); }

int Diode::show_object(ShowObject& msg)
{
    if (msg.is_shown()) { activate_diode(); }
    else { desactivate_diode(); }
    return 0;
}

int Diode::notify(Notify& msg)
{
    // Raised before the flag is tested, so an animation started by the listener is already seen
    // below.
    send_custom_event(Event_TICK, nullptr);
    if (_animating_flag)
    {
        refresh_time_var(msg.get_time_stamp());
        refresh_display();
    }
    return 0;
}

void Diode::refresh_time_var(double t)
{
    const double e   = t - _anim_start_time;
    const double v   = get_val();
    const double len = (v > 0 || std::isnan(v)) ? _attack_time : _release_time;
    // From here on the elapsed time is positive, so a zero length takes the finished branch and
    // never divides.
    if (!(e > 0)) { return; }
    if (len < e)
    {
        _anim_pos = std::clamp(v, 0.0, 1.0);
        stop_user_action();
    }
    else { _anim_pos = std::clamp((v >= 0.5) ? e / len : 1 - e / len, 0.0, 1.0); }
}

int Diode::redraw(Redraw& msg)
{
    const Rect                r   = msg.get_dest_rect() - get_coord();
    RenderingBufferInterface& buf = msg.get_rend_buf_ref();
    if ((_pic_flags & PicFlags_GRADUATION) != 0) { _graduation.blit(r, buf); }
    // At rest the value is rounded to an end of the strip: 0.4 shows frame 0, 0.5 the last one.
    button::draw_frame(_frame_arr, _animating_flag ? _anim_pos : std::floor(get_val() + 0.5), r,
                       buf);
    if ((_pic_flags & PicFlags_SELECTION) != 0) { _selection.blit(r, buf); }
    return 0;
}

}  // namespace pengui
