/*
 * Runs the gesture shared by the pots on top of PotBehaviour. A press passes accept_press(), moves
 * and ticks advance the value, and a change goes to the control through set_val_user(), where a
 * refusal ends the gesture. After the release the timer keeps ticking, and notify() ends the
 * gesture once the value stands still. The functions at the end draw pictures under one opacity
 * rule.
 */
#include "pengui/ctrl/pot/PotProtocol.h"

#include "pengui/ctrl/button/ButtonFrame.h"
#include "pengui/ctrl/ControlInterface.h"
#include "pengui/pic/Picture.h"
#include "pengui/win/TimerMessage.h"
#include "sys/fnc.h"

#include <cmath>

namespace pengui
{

bool PotProtocol::accept_press(MouseClick& msg)
{
    if (msg.get_dbl_click() != MouseMessage::RELEASED)
    {
        _ctrl.reset_to_neutral(RESET_PRIORITY);
        return false;
    }
    // A press during a gesture whose button is still down belongs to that gesture.
    if (behaviour.get_mode() != PotBehaviour::Mode_IDLE && !released_flag) { return false; }
    if (!_ctrl.is_enable()) { return false; }
    _ctrl.stop_user_action();
    return true;
}

void PotProtocol::release()
{
    _ctrl.release_val(EDIT_PRIORITY);
    const int mode = behaviour.get_mode();
    // Just the capture is given back: the timer stays, so notify() can finish the glide or the
    // braking.
    behaviour.stop_mouse_capture();
    released_flag = true;
    // The arrow shown during a drag goes away.
    if (mode == PotBehaviour::Mode_DRAGGING) { _ctrl.invalidate_all(); }
}

// Advances the glide on a mouse move without waiting for the next tick. drag() counts from its own
// last step, so moves and ticks do not cover the same time twice.
void PotProtocol::drag_step()
{
    double val = _ctrl.get_val();
    if (behaviour.drag(val, sys::get_time_stamp()))
    {
        if (!_ctrl.set_val_user(val, EDIT_PRIORITY)) { _ctrl.stop_user_action(); }
    }
}

int PotProtocol::notify(Notify& msg)
{
    const double now = msg.get_time_stamp();
    const double old = _ctrl.get_val();
    double       val = old;
    if (pressed_flag) { _ctrl.reserve_val(EDIT_PRIORITY); }
    bool moving = false;
    switch (behaviour.get_mode())
    {
    case PotBehaviour::Mode_DRAGGING: moving = behaviour.drag(val, now); break;
    case PotBehaviour::Mode_ATTRACTING:
        // After the release a speed of 0 brakes the attraction, unless it is uniform, in which
        // case it keeps its velocity.
        moving = behaviour.attract(val, now, released_flag ? 0.0 : double(speed_in_use));
        break;
    default: break;
    }
    if (val == old)
    {
        // While the button is held, a value that stands still keeps the gesture and its timer
        // alive.
        if (released_flag && !moving) { _ctrl.stop_user_action(); }
        return 0;
    }
    const int priority =
        (pressed_flag || behaviour.is_attract_mvt_uniform()) ? EDIT_PRIORITY : BRAKE_PRIORITY;
    if (!_ctrl.set_val_user(val, priority)) { _ctrl.stop_user_action(); }
    return 0;
}

void PotProtocol::stop_user_action()
{
    behaviour.stop();
    // mouse_move() ignores moves while this is set, so the next gesture needs it cleared.
    released_flag = false;
}

// A loss while the behaviour still holds the capture and the button is down means someone
// else took the mouse: the gesture ends, or its ticks would renew the reservation at 200 for
// ever and lock automation, loads and the morpher out.
void PotProtocol::mouse_capture_lost()
{
    const bool taken_flag = behaviour.is_captured();
    behaviour.mouse_capture_lost();
    if (!taken_flag || !pressed_flag) { return; }
    pressed_flag = false;
    _ctrl.release_val(EDIT_PRIORITY);
    _ctrl.stop_user_action();
}

void PotProtocol::set_transparency(float t, float& cur)
{
    if (std::fabs(t - cur) > std::fabs(t) * 1e-9f)
    {
        cur = t;
        _ctrl.invalidate_all();
    }
}

namespace pot
{

void blit(const Picture& pic, const Rect& r, RenderingBufferInterface& buf, float alpha)
{
    button::blit_alpha_rule(pic, r, buf, alpha);
}

void blit_subpix(const Picture& pic, float x, float y, const Coord2D& size,
                 RenderingBufferInterface& buf, float alpha)
{
    // Written as a negation so that a NaN alpha draws nothing.
    if (!(alpha >= button::MIN_ALPHA)) { return; }
    if (alpha >= button::OPAQUE_ALPHA) { pic.blit_subpix(x, y, size, buf); }
    else { pic.blit_subpix_alpha(x, y, size, buf, alpha); }
}

void blit_rotate(const Picture& pic, float x, float y, const Coord2D& size, float angle,
                 RenderingBufferInterface& buf, float alpha)
{
    if (angle == 0) { blit_subpix(pic, x, y, size, buf, alpha); }
    else if (!(alpha >= button::MIN_ALPHA)) { return; }
    else if (alpha >= button::OPAQUE_ALPHA) { pic.blit_rotate(x, y, size, angle, buf); }
    else { pic.blit_rotate_alpha(x, y, size, angle, buf, alpha); }
}

}  // namespace pot

}  // namespace pengui
