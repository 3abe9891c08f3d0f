/*
 * Holds the frame, opacity and timer helpers that the button controls share. Drawing turns a
 * position into a frame index, skips absent frames and lets the opacity rule pick the kind of
 * blit. The timer pair works on an id owned by the caller, where a negative value means no timer
 * runs.
 */
#include "pengui/ctrl/button/ButtonFrame.h"

#include "basic/fnc.h"
#include "pengui/ctrl/ControlInterface.h"
#include "pengui/win/TimerMessage.h"

#include <algorithm>
#include <cmath>

namespace pengui::button
{

int find_frame(int nbr, double pos) noexcept
{
    if (nbr < 1) { return -1; }
    if (std::isnan(pos)) { return 0; }
    // Clamped before rounding, so that huge positions cannot overflow the conversion.
    const double p = std::clamp(pos, -1.0, 2.0);
    // With 4 frames, 0.5 gives 1.5 and so frame 2; a position of 2 gives 6, clamped to frame 3.
    return std::clamp(basic::round_int((nbr - 1) * p), 0, nbr - 1);
}

void draw_frame(const ButtonFrameArray& frame_arr, double pos, const Rect& r,
                RenderingBufferInterface& buf, float alpha)
{
    const int index = find_frame(int(frame_arr.size()), pos);
    if (index < 0) { return; }
    const ButtonFrame& frame = frame_arr[index];
    if (frame.present_flag) { blit_alpha_rule(frame.pic, r, buf, alpha); }
}

void blit_alpha_rule(const Picture& pic, const Rect& r, RenderingBufferInterface& buf, float alpha)
{
    if (!(alpha >= MIN_ALPHA)) { return; }  // NaN draws nothing too
    if (alpha >= OPAQUE_ALPHA) { pic.blit(r, buf); }
    else { pic.blit_alpha(r, buf, alpha); }
}

void resize_frames(ButtonFrameArray& frame_arr, int nbr)
{
    frame_arr.resize((unsigned long)(std::max(nbr, 0)));
}

void set_frame_pic(ButtonFrameArray& frame_arr, int index, const Picture& pic)
{
    // Indices beyond the current count are silently ignored, so pictures set before the count are
    // lost.
    if (index < 0 || index >= frame_arr.size()) { return; }
    frame_arr[index].pic          = pic;
    frame_arr[index].present_flag = true;
}

void remove_frame_pic(ButtonFrameArray& frame_arr, int index)
{
    if (index < 0 || index >= frame_arr.size()) { return; }
    frame_arr[index].present_flag = false;
}

int start_timer(ControlInterface& ctrl, float period, int& timer_id)
{
    if (!(period > 0.f) || !std::isfinite(period)) { return -1; }
    // A local id keeps the caller's id untouched when the request is refused.
    int       id = -1;
    SetTimer  msg(ctrl, period, id);
    const int ret = ctrl.send_message(msg);
    if (ret == 0) { timer_id = id; }
    return ret;
}

void stop_timer(ControlInterface& ctrl, int& timer_id)
{
    if (timer_id < 0) { return; }
    ClearTimer msg(timer_id);
    ctrl.clear_timer(msg);
    timer_id = -1;
}

}  // namespace pengui::button
