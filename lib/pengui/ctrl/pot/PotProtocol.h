#pragma once

#include "pengui/geom/Coord2D.h"
#include "pengui/win/MouseMessage.h"
#include "pengui/ctrl/pot/PotBehaviour.h"

#include <cstdlib>

namespace pengui
{

class ControlInterface;
class Notify;
class Picture;
class Rect;
class RenderingBufferInterface;

// The mouse and timer protocol the knob and the fader share: a press starts a drag or, beside
// the handle, an attraction; the release ends the capture and lets the glide or the braking
// finish on later ticks. Listeners see reserve_val(200) on every tick while the button is held
// and release_val(200) at the release. GUI thread only.
class PotProtocol
{
public:
    static constexpr int EDIT_PRIORITY  = 200;
    static constexpr int BRAKE_PRIORITY = 50;
    static constexpr int RESET_PRIORITY = 1;
    static constexpr int DEAD_ZONE      = 4;  // pixels before a side click follows the pointer

    // One mouse position or motion projected on the pot's axes.
    struct DragAxes
    {
        int    a;
        int    b;
        int    range;
        double secondary_rate;
    };

    explicit PotProtocol(ControlInterface& ctrl) noexcept : behaviour(ctrl), _ctrl(ctrl) {}

    // start_gesture() decides between a side click and a drag; it runs after the checks and
    // after the control's stop_user_action().
    template <class StartFnc> int mouse_click(MouseClick& msg, StartFnc&& start_gesture)
    {
        pressed_flag = (msg.get_state() != MouseMessage::RELEASED);
        if (!pressed_flag) { release(); }
        else if (accept_press(msg)) { start_gesture(); }
        return 0;
    }

    // project(pos) gives the drag axes, motion(pos) the motion since the side click along the
    // pot's axis.
    template <class ProjectFnc, class MotionFnc>
    int mouse_move(MouseMove& msg, float side_click_speed, ProjectFnc&& project, MotionFnc&& motion)
    {
        if (released_flag) { return 0; }
        const int mode = behaviour.get_mode();
        if (mode == PotBehaviour::Mode_DRAGGING)
        {
            const DragAxes ax = project(msg.get_pos());
            behaviour.drag_record_mouse_move(ax.a, ax.b, ax.range, ax.secondary_rate);
            drag_step();
        }
        else if (mode == PotBehaviour::Mode_ATTRACTING)
        {
            const int d = motion(msg.get_pos());
            if (std::abs(d) > DEAD_ZONE)
            {
                speed_in_use = float(d * std::abs(d)) * side_click_speed / 65536;
                behaviour.attract_set_uniform_mvt();
            }
        }
        return 0;
    }

    int  notify(Notify& msg);
    void stop_user_action();
    void mouse_capture_lost();
    // Stores t and redraws when it differs from the current transparency.
    void set_transparency(float t, float& cur);

    PotBehaviour behaviour;
    Coord2D      click_pos;
    float        speed_in_use  = 0;  // signed, value units per second
    bool         released_flag = false;
    bool         pressed_flag  = false;

private:
    bool accept_press(MouseClick& msg);
    void release();
    void drag_step();

    ControlInterface& _ctrl;
};

namespace pot
{

// The opacity rule of the pots: nothing below 1/256, opaque from 255/256, blended between.
void blit(const Picture& pic, const Rect& r, RenderingBufferInterface& buf, float alpha);
void blit_subpix(const Picture& pic, float x, float y, const Coord2D& size,
                 RenderingBufferInterface& buf, float alpha);
// An angle of exactly 0 draws unrotated.
void blit_rotate(const Picture& pic, float x, float y, const Coord2D& size, float angle,
                 RenderingBufferInterface& buf, float alpha);

}  // namespace pot

}  // namespace pengui
