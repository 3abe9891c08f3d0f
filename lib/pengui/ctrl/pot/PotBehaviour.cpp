/*
 * Turns mouse motion and timer ticks into changes of a value, either by dragging or by attraction.
 * A gesture starts with take_capture_and_timer() and ends with stop(), which gives both back.
 * During a drag, moves feed a raw value that may pass the ends, the notch rule derives a target
 * from it, and drag() glides the caller's value towards that target. During an attraction,
 * attract() integrates a velocity instead. Both measure their time step from the shared
 * _last_time.
 */
#include "pengui/ctrl/pot/PotBehaviour.h"

#include "pengui/ctrl/ControlInterface.h"
#include "pengui/win/CursorManager.h"
#include "pengui/win/MouseMessage.h"
#include "pengui/win/TimerMessage.h"
#include "sys/fnc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pengui
{

namespace
{

// Beyond three times the distance between two points of [0, 1], so a notch in that range is
// accepted when the current target is not valid.
constexpr double FAR_DIST = 999999;

// NaN lands on 1, as get_final_val reports it.
double clamp_unit(double v) noexcept
{
    if (std::isnan(v)) { return 1.0; }
    return std::clamp(v, 0.0, 1.0);
}

bool is_compatible_mouse()
{
    return PersistentMouseSettings::get_instance().get_mouse_behaviour() ==
           PersistentMouseSettings::COMPATIBLE;
}

}  // namespace

PotBehaviour::~PotBehaviour() { stop(); }

int PotBehaviour::send(MessageInterface& msg) { return _ctrl.send_message(msg); }

// Capture first, then the tick timer; a refusal undoes what was taken and is answered.
int PotBehaviour::take_capture_and_timer(int tracking_type, int& timer_id)
{
    MouseCapture cap(_ctrl, MouseCapture::TrackingType(tracking_type));
    int          ret = send(cap);
    if (ret != 0)
    {
        stop();
        return ret;
    }
    _captured_flag = true;
    // The first step measures its dt from here, not from the previous gesture.
    _last_time     = sys::get_time_stamp();
    SetTimer timer(_ctrl, TIMER_PERIOD, timer_id);
    ret = send(timer);
    // The timer id is not stored yet, so stop() finds just the capture to give back.
    if (ret != 0) { stop(); }
    return ret;
}

int PotBehaviour::start_dragging(double val)
{
    stop();
    _mode            = Mode_DRAGGING;
    _first_move_flag = true;
    int       id     = -1;
    const int ret    = take_capture_and_timer(
           is_compatible_mouse() ? MouseCapture::ABSOLUTE : MouseCapture::RELATIVE, id);
    if (ret != 0) { return ret; }
    _axis             = 0;
    _filt_primary     = 1.0f;
    _filt_secondary   = 0;
    _secondary_travel = 0;
    _timer_id         = id;
    _raw_val          = val;
    _target_val       = val;
    _velocity         = 0;
    return 0;
}

void PotBehaviour::drag_record_mouse_move(int a, int b, int range, double secondary_rate)
{
    if (_first_move_flag)
    {
        _last_primary    = a;
        _last_secondary  = b;
        _first_move_flag = false;
    }
    if (a == 0 && b == 0) { return; }
    if (is_compatible_mouse())
    {
        const int pa    = a;
        const int pb    = b;
        a               = pa - _last_primary;
        b               = pb - _last_secondary;
        _last_primary   = pa;
        _last_secondary = pb;
    }

    // The new motion weighs 0.9 against 0.1 for the past. In relative mode a first motion of a =
    // 0, b = 1 gives 0.1 and 0.9, an angle of about 0.11 rad, below pi/8 (0.39), so the secondary
    // axis is taken at once.
    _filt_primary     = (float(std::abs(a)) - _filt_primary) * 0.9f + _filt_primary;
    _filt_secondary   = (float(std::abs(b)) - _filt_secondary) * 0.9f + _filt_secondary;
    // A still secondary axis would divide by zero; pi exceeds both thresholds and so selects the
    // primary axis.
    const float angle = (std::fabs(_filt_secondary) >= 1e-9f)
                            ? std::atan(_filt_primary / _filt_secondary)
                            : std::numbers::pi_v<float>;

    // Hysteresis between the axes, so that a slightly slanted motion keeps its axis.
    if (_axis == 1 && angle >= 3 * std::numbers::pi / 8)
    {
        _axis             = 0;
        _secondary_travel = 0;
    }
    else if (_axis == 0 && !(angle > std::numbers::pi / 8)) { _axis = 1; }

    double d = 0;
    if (_axis == 0) { d = a; }
    else
    {
        d                = b * secondary_rate;
        const int before = _secondary_travel;
        _secondary_travel += std::abs(b);
        if (before <= SECONDARY_SNAP_TRAVEL && _secondary_travel > SECONDARY_SNAP_TRAVEL)
        {
            // Crossing the limit switches the notches off. The raw value restarts from the target,
            // so fine motion continues from the snapped value without a jump.
            _raw_val = _target_val;
        }
    }

    // A travel of 0 pixels has no scale: the motion is dropped rather than made infinite.
    if (range == 0) { return; }
    update_raw(d / range);
    update_target_from(_raw_val);
}

// Overshoot beyond an end is kept while the motion goes on outwards and forgotten as soon as it
// turns back, so the value follows the pointer at once on the way back.
void PotBehaviour::update_raw(double d) noexcept
{
    if (_raw_val > 1 && d < 0) { _raw_val = 1 + d; }
    else if (_raw_val < 0 && d > 0) { _raw_val = d; }
    else { _raw_val += d; }
}

// Without notches the target may leave [0, 1]; drag() and get_final_val() clamp what they derive
// from it.
void PotBehaviour::update_target_from(double v) noexcept
{
    if (_secondary_travel > SECONDARY_SNAP_TRAVEL || _notch_list_ptr == nullptr)
    {
        _target_val = v;
    }
    else { _target_val = notch_rule(v, _target_val); }
}

double PotBehaviour::notch_rule(double v, double t) const noexcept
{
    // No notch to go to: the target stays, even beyond an end, instead of falling to -1.
    if (_notch_list_ptr->empty()) { return t; }
    const double c        = clamp_unit(v);
    double       cur_dist = FAR_DIST;
    // A new notch must be more than three times nearer than the current target, which keeps the
    // value from flickering between two notches. From 0, a neighbour at 0.5 wins above 0.375; on
    // the way back, 0 wins below 0.125.
    if (t >= 0 && t <= 1) { cur_dist = std::fabs(c - t); }
    else { t = -1; }
    double best = FAR_DIST;
    for (const double n : *_notch_list_ptr)
    {
        const double dist = std::fabs(c - n);
        if (dist < best && cur_dist > NOTCH_FACTOR * dist)
        {
            best = dist;
            t    = n;
        }
    }
    return t;
}

bool PotBehaviour::drag(double& val, double now)
{
    const double dt   = now - _last_time;
    const double diff = _target_val - val;
    const double dist = std::fabs(diff);
    double       nv   = _target_val;
    // Within 1e-6 the value lands exactly on the target, so a following call reports no movement
    // and the glide can end.
    if (dist > 1e-6)
    {
        double f = _notch_hardness;
        // While the distance shrinks fast, the cut-off rises so the glide does not lag behind.
        if (_prev_dist > 1.5 * dist) { f = f * _prev_dist / dist; }
        // An exponential approach, which for a fixed f does not depend on the tick rate: at 3 Hz
        // and dt = 0.03 it covers about 43 % of the distance.
        nv = val + (1 - std::exp(-2 * std::numbers::pi * f * dt)) * diff;
    }
    nv           = clamp_unit(nv);
    _prev_dist   = dist;
    _last_time   = now;
    _moving_flag = (nv != val);
    val          = nv;
    return _moving_flag;
}

int PotBehaviour::start_attracting(double)
{
    _bounded_flag = false;
    stop();
    _mode         = Mode_ATTRACTING;
    int       id  = -1;
    const int ret = take_capture_and_timer(MouseCapture::ABSOLUTE, id);
    if (ret != 0) { return ret; }
    _uniform_mvt_flag = false;
    _timer_id         = id;
    return 0;
}

// The target acts as a wall: from 0.8 towards 0.5 the bounds become 0.5 and 1. They are set after
// start_attracting(), which clears _bounded_flag.
int PotBehaviour::start_attracting_with_target_val(double start, double target)
{
    const int ret = start_attracting(start);
    _bounded_flag = true;
    if (start > target)
    {
        _lower_bound = target;
        _upper_bound = 1;
    }
    else if (target > start)
    {
        _lower_bound = 0;
        _upper_bound = target;
    }
    else
    {
        _lower_bound = 0;
        _upper_bound = 1;
    }
    return ret;
}

bool PotBehaviour::attract(double& val, double now, double speed)
{
    const double dt      = now - _last_time;
    const double old     = val;
    double       s8      = 8 * speed;
    const bool   zero_sp = std::fabs(speed) < 1e-9;
    // Snaps a dying velocity to exactly 0, so that val stops changing and the caller can see the
    // end.
    if (std::fabs(_velocity) < 1e-6 && std::fabs(s8) < 1e-9)
    {
        _velocity = 0;
        s8        = 0;
    }
    if (_uniform_mvt_flag)
    {
        // With speed 0 the velocity is kept, so a uniform movement goes on after the release until
        // it meets a bound.
        if (!zero_sp) { _velocity = speed; }
    }
    else
    {
        // Braking to 0 runs at rate 8 per second, speeding up at 1/8, never overshooting.
        const double k  = zero_sp ? 1.0 : 0.015625;
        const double lo = std::min(_velocity, speed);
        const double hi = std::max(_velocity, speed);
        // From rest towards a speed of 1, a dt of 0.03 adds 0.00375; braking to 0 with the same dt
        // removes 24 % of the velocity.
        _velocity       = std::clamp(_velocity + (s8 - 8 * _velocity) * k * dt, lo, hi);
    }
    val += dt * _velocity;
    const double lower = _bounded_flag ? _lower_bound : 0.0;
    const double upper = _bounded_flag ? _upper_bound : 1.0;
    if (val < lower || val > upper)
    {
        _velocity = 0;
        val       = std::clamp(val, lower, upper);
    }
    _last_time   = now;
    _moving_flag = (val != old);
    return _moving_flag;
}

void PotBehaviour::stop()
{
    if (_timer_id >= 0)
    {
        ClearTimer msg(_timer_id);
        send(msg);
        _timer_id = -1;
    }
    stop_mouse_capture();
    _mode             = Mode_IDLE;
    _uniform_mvt_flag = false;
}

void PotBehaviour::stop_mouse_capture()
{
    if (!_captured_flag) { return; }
    // Cleared first: the window answers the release with a capture loss, which must not read
    // as someone else taking the mouse.
    _captured_flag = false;
    if (_release_pos_flag)
    {
        _release_pos_flag = false;
        MouseRelease msg(_ctrl, _ctrl.get_coord() + _release_pos);
        send(msg);
    }
    else
    {
        MouseRelease msg(_ctrl);
        send(msg);
    }
}

void PotBehaviour::drag_move_target_val(double delta)
{
    update_raw(delta);
    update_target_from(_raw_val);
}

void PotBehaviour::drag_set_target_val(double val)
{
    _raw_val = val;
    update_target_from(val);
}

// Leaves _raw_val alone and applies the list whatever the secondary travel.
void PotBehaviour::find_nearest_notch(double val, double cur)
{
    _target_val = (_notch_list_ptr == nullptr) ? val : notch_rule(val, cur);
}

double PotBehaviour::get_final_val() const noexcept { return clamp_unit(_target_val); }

}  // namespace pengui
