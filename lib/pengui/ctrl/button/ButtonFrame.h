#pragma once

#include "basic/DynArray.h"
#include "pengui/pic/Picture.h"
#include "pengui/geom/Rect.h"

namespace pengui
{

class ControlInterface;
class RenderingBufferInterface;

// One picture of a strip of frames from which a control picks one by a position in 0..1.
struct ButtonFrame
{
    Picture pic;
    bool    present_flag = false;
};

using ButtonFrameArray = basic::DynArray<ButtonFrame>;

namespace button
{

inline constexpr float MIN_ALPHA    = 1.f / 256;    // below: nothing drawn
inline constexpr float OPAQUE_ALPHA = 255.f / 256;  // from here on: drawn opaquely

// Frame for a position among nbr frames, halves rounded up and clamped; -1 without frames.
int find_frame(int nbr, double pos) noexcept;

// Draws the frame for pos when it is present.
void draw_frame(const ButtonFrameArray& frame_arr, double pos, const Rect& r,
                RenderingBufferInterface& buf, float alpha = 1.f);

// The opacity rule shared by the buttons.
void blit_alpha_rule(const Picture& pic, const Rect& r, RenderingBufferInterface& buf, float alpha);

// Resizes the strip: a new size discards every frame, the same size keeps them.
void resize_frames(ButtonFrameArray& frame_arr, int nbr);
void set_frame_pic(ButtonFrameArray& frame_arr, int index, const Picture& pic);
void remove_frame_pic(ButtonFrameArray& frame_arr, int index);

// Requests a periodic timer through the control's own send_message. The id is kept only when
// the window answers 0. A period that is not finite and positive requests nothing: the timer
// layer would spin on it.
int start_timer(ControlInterface& ctrl, float period, int& timer_id);
// Ends a running timer through the control's clear_timer; the id becomes -1.
void stop_timer(ControlInterface& ctrl, int& timer_id);

}  // namespace button

}  // namespace pengui
