/*
 * Shows a value as the angle of a knob, drawn from a strip of button frames and a spot that runs
 * on a circle, and turns mouse gestures into value changes. compute_angle() feeds both:
 * choose_frame() finds the nearest frame and the turn still missing, and compute_spot_pos() places
 * the spot. A press in one of the lower corners attracts the value, any other press drags it;
 * _proto runs either gesture and calls back here for the axes and distances.
 */
#include "pengui/ctrl/pot/Knob.h"

#include "basic/fnc.h"
#include "pengui/win/GraphicMessage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace pengui
{

namespace
{

constexpr double TWO_PI = 2 * std::numbers::pi;

}  // namespace

// The frame array is sized here, so that pictures can be set without a prior call to
// set_nbr_button_frames().
Knob::Knob() { button::resize_frames(_frame_arr, _nbr_frames); }

// The behaviour is destroyed after this body, when the knob's own parts are already gone: the
// gesture ends here, while the messages can still reach the window.
Knob::~Knob() { stop_user_action(); }

void Knob::set_graduation_pic(const Picture& pic)
{
    _graduation = pic;
    _pic_flags |= PicFlags_GRADUATION;
}

void Knob::set_mask_pic(const Picture& pic)
{
    _mask = pic;
    _pic_flags |= PicFlags_MASK;
}

void Knob::set_selection_pic(const Picture& pic)
{
    _selection = pic;
    _pic_flags |= PicFlags_SELECTION;
}

void Knob::set_spot_pic(const Picture& pic)
{
    _spot = pic;
    _pic_flags |= PicFlags_SPOT;
}

void Knob::set_spot_shadow_pic(const Picture& pic)
{
    _spot_shadow = pic;
    _pic_flags |= PicFlags_SPOT_SHADOW;
}

void Knob::set_arrow_pic(const Picture& pic)
{
    _arrow = pic;
    _pic_flags |= PicFlags_ARROW;
}

// The count also sets the step in choose_frame(): a frame without a picture still takes its share
// of the period, and the button is not drawn there.
void Knob::set_nbr_button_frames(int nbr)
{
    _nbr_frames = std::max(nbr, 0);
    button::resize_frames(_frame_arr, _nbr_frames);
}

void Knob::set_button_pic(int index, const Picture& pic)
{
    button::set_frame_pic(_frame_arr, index, pic);
}

void Knob::remove_button_pic(int index) { button::remove_frame_pic(_frame_arr, index); }

bool Knob::is_button_pic_present(int index) const noexcept
{
    // The range is tested before the access, so the index -1 that choose_frame() gives for an
    // empty strip simply counts as absent.
    return index >= 0 && index < _frame_arr.size() && _frame_arr[index].present_flag;
}

void Knob::set_notch_list(std::vector<double>& notch_list)
{
    _proto.behaviour.set_notch_list(notch_list);
}

void Knob::remove_notch_list() { _proto.behaviour.remove_notch_list(); }

void Knob::set_notch_hardness(double hardness) { _proto.behaviour.set_notch_hardness(hardness); }

void Knob::set_transparency(float transparency)
{
    _proto.set_transparency(transparency, _transparency);
}

// The angle fields are in turns and the result in radians, with the value not clamped. A start of
// 0.625 and a span of -0.75 go from the lower left at 0, over the top (0.25 turn) at 0.5, to the
// lower right (-0.125 turn) at 1.
double Knob::compute_angle(double val) const noexcept
{
    return TWO_PI * (double(_start_angle) + double(_angle_span) * val);
}

void Knob::compute_spot_pos(float& x, float& y, double val) const noexcept
{
    const double a = compute_angle(val);
    x              = float(_radius * std::cos(a));
    // The minus sign makes angles run counter-clockwise on a screen whose y points down.
    y              = float(-_radius * std::sin(a));
}

Knob::FrameChoice Knob::choose_frame(double val) const noexcept
{
    const int n = _nbr_frames;
    if (n < 1) { return {-1, 0}; }
    const double p = _button_angle_per;
    // The half-frame term centres each frame on its own angle, so the nearest one is chosen. With
    // 4 frames, a period of 1 and a base of 0, an angle of 0.3 turn gives f = 0.125 + 0.3 = 0.425,
    // g = 1.7 and frame 1. That frame stands at 0.25 turn, and the rest is 0.25 * (1.7 - 1 - 0.5)
    // = 0.05 turn.
    const double f = 0.5 / n + (compute_angle(val) / TWO_PI - _button_angle_base) / p;
    // A period of 0 or a NaN value has no frame of its own: the first one, unturned.
    if (!std::isfinite(f)) { return {0, 0}; }
    // Taking the floor away, rather than truncating, keeps g positive for angles below the base,
    // so the strip repeats in both directions.
    const double g = (f - basic::floor_int(f)) * n;
    // Rounding can bring g up to n itself.
    const int k = std::clamp(basic::floor_int(g), 0, n - 1);
    return {k, (p / n) * (g - k - 0.5)};
}

// Returns the sign of the attraction, or 0 for a drag. The two zones are the triangles that cut a
// third off each side at the lower corners. In a 90 by 90 box, (10, 80) gives 21600 > 18900, lower
// left; (80, 80) passes only the second test, lower right; the centre passes neither. A knob with
// no span has no direction to go, so it drags.
int Knob::find_side_click(const Coord2D& rel) const noexcept
{
    if (_angle_span == 0) { return 0; }
    const Rect box = is_button_pic_present(0) ? _frame_arr[0].pic.get_box() : get_box();
    // 64-bit, so that a box left at its far-away default cannot overflow.
    const int64_t w  = int64_t(box.x2) - box.x1;
    const int64_t h  = int64_t(box.y2) - box.y1;
    const int64_t px = int64_t(rel.x) - box.x1;
    const int64_t py = int64_t(rel.y) - box.y1;
    // With a positive span a sweep over the top ends at the lower left, so that corner raises the
    // value; a negative span swaps the corners.
    const int     up = (_angle_span > 0) ? 1 : -1;
    if (3 * py * w > (3 * px + 2 * w) * h) { return up; }   // lower left
    if (3 * py * w > (5 * w - 3 * px) * h) { return -up; }  // lower right
    return 0;
}

void Knob::stop_user_action() { _proto.stop_user_action(); }

int Knob::mouse_capture_lost(MouseCaptureLost&)
{
    _proto.mouse_capture_lost();
    return 0;
}

int Knob::mouse_click(MouseClick& msg)
{
    return _proto.mouse_click(msg,
                              [&]
                              {
                                  const int dir = find_side_click(msg.get_pos() - get_coord());
                                  if (dir == 0)
                                  {
                                      _proto.behaviour.start_dragging(get_val());
                                      return;
                                  }
                                  _proto.click_pos    = msg.get_pos();
                                  // The corner gives only the sign, so unlike on a fader the
                                  // distance of the click does not change the speed.
                                  _proto.speed_in_use = float(dir) * _side_click_speed;
                                  _proto.behaviour.start_attracting(get_val());
                              });
}

int Knob::mouse_move(MouseMove& msg)
{
    return _proto.mouse_move(
        msg, _side_click_speed,
        [&](const Coord2D& pos) {
            // Upward movement is the main drag axis, hence -y, and rightward movement is the cross
            // axis; the range is _height, whatever the angle span.
            return PotProtocol::DragAxes{-pos.y, pos.x, _height, double(_xy_rate)};
        },
        [&](const Coord2D& pos) { return pos.x - _proto.click_pos.x; });
}

int Knob::notify(Notify& msg) { return _proto.notify(msg); }

int Knob::redraw(Redraw& msg)
{
    const Rect                dest = msg.get_dest_rect() - get_coord();
    const Coord2D             size(dest.x2 - dest.x1, dest.y2 - dest.y1);
    RenderingBufferInterface& buf   = msg.get_rend_buf_ref();
    const float               alpha = _transparency;
    const double              val   = get_val();
    const float               x1    = float(dest.x1);
    const float               y1    = float(dest.y1);

    if ((_pic_flags & PicFlags_GRADUATION) != 0) { pot::blit(_graduation, dest, buf, alpha); }

    const FrameChoice choice = choose_frame(val);
    if (is_button_pic_present(choice.index))
    {
        const Picture& pic = _frame_arr[choice.index].pic;
        if (_rotating_button_flag)
        {
            // The rest is in turns. Turning the frame by it fills the gap between two frames;
            // without rotation the button moves in steps of one frame.
            pot::blit_rotate(pic, x1, y1, size, float(TWO_PI * choice.rest), buf, alpha);
        }
        else { pot::blit(pic, dest, buf, alpha); }
    }

    float sx = 0;
    float sy = 0;
    compute_spot_pos(sx, sy, val);
    const float spot_angle = _rotating_spot_flag ? float(compute_angle(val)) : 0.f;
    if ((_pic_flags & PicFlags_SPOT_SHADOW) != 0)
    {
        // The shadow offset is added outside the rotation, so the shadow falls the same way at
        // every knob angle. It is drawn first to lie under the spot.
        pot::blit_rotate(_spot_shadow, x1 - sx - _shadow_x, y1 - sy - _shadow_y, size, spot_angle,
                         buf, alpha);
    }
    if ((_pic_flags & PicFlags_SPOT) != 0)
    {
        pot::blit_rotate(_spot, x1 - sx, y1 - sy, size, spot_angle, buf, alpha);
    }

    if ((_pic_flags & PicFlags_MASK) != 0) { pot::blit(_mask, dest, buf, alpha); }
    for (int i = 0; i < HighlightMixin::NBR_HIGHLIGHTS; ++i)
    {
        if (is_highlighted(i) && has_highlight_pic(i))
        {
            pot::blit(use_highlight_pic(i), dest, buf, alpha);
        }
    }
    if ((_pic_flags & PicFlags_SELECTION) != 0 && is_activated())
    {
        pot::blit(_selection, dest, buf, alpha);
    }
    if ((_pic_flags & PicFlags_ARROW) != 0 && !_proto.released_flag &&
        _proto.behaviour.get_mode() == PotBehaviour::Mode_DRAGGING)
    {
        pot::blit(_arrow, dest, buf, alpha);
    }
    // The knob stays in place, so its top layer has no offset, while the fader's follows the
    // handle.
    redraw_top_layer(msg, 0, 0);
    return 0;
}

}  // namespace pengui
