/*
 * Toggles a value on a press and moves over the frame strip to show the change. A click writes the
 * new value and starts a timer, each notification derives the position from the elapsed time, and
 * redraw paints it. The timer id doubles as the animation state: while it is not negative redraw
 * uses the animated position, otherwise the rounded value. A refused timer therefore shows the new
 * state at once.
 */
#include "pengui/ctrl/button/FlipFlop.h"

#include "pengui/win/GraphicMessage.h"
#include "sys/fnc.h"

#include <algorithm>
#include <cmath>

namespace pengui
{

FlipFlop::FlipFlop() { button::resize_frames(_frame_arr, _nbr_frames); }

FlipFlop::FlipFlop(const Coord2D& rel_coord, EventListenerInterface* listener_ptr, double val,
                   const Coord2D& size)
    : ControlInterface(rel_coord, listener_ptr, val, size)
{
    button::resize_frames(_frame_arr, _nbr_frames);
}

FlipFlop::~FlipFlop() { stop_user_action(); }

void FlipFlop::set_graduation_pic(const Picture& pic)
{
    _graduation = pic;
    _pic_flags |= PicFlags_GRADUATION;
}

void FlipFlop::set_selection_pic(const Picture& pic)
{
    _selection = pic;
    _pic_flags |= PicFlags_SELECTION;
}

void FlipFlop::set_top_pic(const Picture& pic)
{
    _top = pic;
    _pic_flags |= PicFlags_TOP;
}

void FlipFlop::remove_top_pic() noexcept
{
    _pic_flags &= ~PicFlags_TOP;
    _top = Picture();
}

void FlipFlop::set_nbr_button_frames(int nbr)
{
    _nbr_frames = nbr;
    button::resize_frames(_frame_arr, nbr);
}

void FlipFlop::set_button_pic(int index, const Picture& pic)
{
    button::set_frame_pic(_frame_arr, index, pic);
}

void FlipFlop::remove_button_pic(int index) { button::remove_frame_pic(_frame_arr, index); }

void FlipFlop::set_transparency(float t)
{
    // The tolerance scales with the new opacity, 5e-10 for 0.5. A NaN fails the comparison and is
    // ignored.
    if (std::fabs(t - _transparency) > std::fabs(t) * 1e-9)
    {
        _transparency = t;
        invalidate_all();
    }
}

void FlipFlop::start_anim()
{
    // The id is overwritten on success, so both callers here first make sure that no timer is
    // running.
    if (button::start_timer(*this, TIMER_PERIOD, _timer_id) == 0)
    {
        _anim_start_time = sys::get_time_stamp();
    }
}

int FlipFlop::mouse_click(MouseClick& msg)
{
    if (msg.get_state() == MouseMessage::RELEASED || !is_enable()) { return 0; }
    stop_user_action();
    // Taken before the write, so the animation starts from the old state.
    _anim_pos            = get_val();
    // Rounding first makes in-between values toggle cleanly: 0.3 becomes 1 and 0.7 becomes 0.
    const double new_val = 1 - std::floor(get_val() + 0.5);
    set_val_user(new_val, PRIORITY);
    if (std::fabs(_transition_time) < 1e-9)
    {
        _anim_pos = new_val;
        refresh_display();
    }
    else { start_anim(); }
    return 1;
}

int FlipFlop::notify(Notify& msg)
{
    const double t = _transition_time;
    const double e = msg.get_time_stamp() - _anim_start_time;
    const double v = get_val();
    if (e >= t)
    {
        _anim_pos = std::clamp(v, 0.0, 1.0);
        // Stopping before the refresh makes the last redraw use the settled value.
        stop_user_action();
    }
    else { _anim_pos = (v >= 0.5) ? e / t : 1 - e / t; }
    refresh_display();
    return 0;
}

void FlipFlop::stop_user_action() { button::stop_timer(*this, _timer_id); }

int FlipFlop::redraw(Redraw& msg)
{
    if (_undirect_anim_flag)
    {
        // A change that did not come from a click gets the same transition.
        if (_timer_id < 0 && !(std::fabs(_transition_time) < 1e-9) &&
            std::fabs(double(_last_drawn_val) - get_val()) >= 1e-9)
        {
            start_anim();
        }
        // Also noted while a timer runs: redraws during a click's animation record the new value,
        // so the one after its end sees no change and starts nothing.
        _last_drawn_val = float(get_val());
    }
    const Rect                r   = msg.get_dest_rect() - get_coord();
    RenderingBufferInterface& buf = msg.get_rend_buf_ref();
    const float               a   = _transparency;
    if ((_pic_flags & PicFlags_GRADUATION) != 0)
    {
        button::blit_alpha_rule(_graduation, r, buf, a);
    }
    const double pos = (_timer_id >= 0) ? _anim_pos : std::floor(get_val() + 0.5);
    button::draw_frame(_frame_arr, pos, r, buf, a);
    // The two opacities multiply, 0.5 and 0.5 giving 0.25. The default top opacity of 0 draws
    // nothing.
    if ((_pic_flags & PicFlags_TOP) != 0) { button::blit_alpha_rule(_top, r, buf, _top_alpha * a); }
    for (int level = 0; level < NBR_HIGHLIGHTS; ++level)
    {
        if (is_highlighted(level) && has_highlight_pic(level))
        {
            button::blit_alpha_rule(use_highlight_pic(level), r, buf, a);
        }
    }
    if ((_pic_flags & PicFlags_SELECTION) != 0) { button::blit_alpha_rule(_selection, r, buf, a); }
    redraw_top_layer(msg, 0, 0);
    return 0;
}

}  // namespace pengui
