/*
 * Turns a value into the position of a handle on a straight track, and mouse gestures back into
 * value changes. get_button_pos() is the common base: drawing uses its exact result, hit tests and
 * cursor placement the rounded one. The gesture state lives in _proto, which receives the mouse
 * messages and gets callbacks for what depends on the track: what a press starts, and how a mouse
 * position splits along and across the axis. _axis and _cross must match _direction, so
 * set_unity() follows each change of it.
 */
#include "pengui/ctrl/pot/Fader.h"

#include "basic/fnc.h"
#include "pengui/win/GraphicMessage.h"

#include <algorithm>
#include <cmath>

namespace pengui
{

namespace
{

int dot(const Coord2D& a, const Coord2D& b) noexcept { return a.x * b.x + a.y * b.y; }

}  // namespace

Fader::Fader() { set_unity(); }

// The behaviour is destroyed after this body, when the pictures are gone already.
Fader::~Fader() { stop_user_action(); }

// In screen coordinates, with y down, the axis points where the value grows for a positive
// amplitude, hence (0, -1) for a vertical fader. The cross vector is the perpendicular one, right
// or up.
void Fader::set_unity() noexcept
{
    if (_direction == Direction_VERTICAL)
    {
        _axis  = Coord2D(0, -1);
        _cross = Coord2D(1, 0);
    }
    else
    {
        _axis  = Coord2D(1, 0);
        _cross = Coord2D(0, -1);
    }
}

void Fader::set_direction(Direction dir)
{
    _direction = dir;
    set_unity();
}

void Fader::set_button_pic(const Picture& pic)
{
    _button = pic;
    _pic_flags |= PicFlags_BUTTON;
}

void Fader::set_graduation_pic(const Picture& pic)
{
    _graduation = pic;
    _pic_flags |= PicFlags_GRADUATION;
}

void Fader::set_mask_pic(const Picture& pic)
{
    _mask = pic;
    _pic_flags |= PicFlags_MASK;
}

void Fader::set_selection_pic(const Picture& pic)
{
    _selection = pic;
    _pic_flags |= PicFlags_SELECTION;
}

void Fader::set_arrow_pic(const Picture& pic)
{
    _arrow = pic;
    _pic_flags |= PicFlags_ARROW;
}

// A negative count is taken as 0. An empty strip makes compute_wheel() return false, so no wheel
// is drawn.
void Fader::set_nbr_wheel_frames(int nbr) { _wheel_arr.resize(size_t(std::max(nbr, 0))); }

// A wrong index from the caller is dropped rather than written past the strip.
void Fader::set_wheel_pic(int index, const Picture& pic)
{
    if (index < 0 || index >= int(_wheel_arr.size())) { return; }
    _wheel_arr[size_t(index)] = pic;
}

void Fader::set_notch_list(std::vector<double>& notch_list)
{
    _proto.behaviour.set_notch_list(notch_list);
}

void Fader::remove_notch_list() { _proto.behaviour.remove_notch_list(); }

void Fader::set_notch_hardness(double hardness) { _proto.behaviour.set_notch_hardness(hardness); }

void Fader::set_transparency(float transparency)
{
    _proto.set_transparency(transparency, _transparency);
}

void Fader::get_button_pos(float& x, float& y) const
{
    const float p = float(_amplitude * get_val());
    if (_direction == Direction_HORIZONTAL)
    {
        x = p;
        y = 0;
    }
    else
    {
        x = 0;
        // The track is measured from its top, so the travel is reversed: with an amplitude of 200,
        // value 0.25 gives y = 200 - 50 = 150 and value 1 gives y = 0.
        y = float(_amplitude) - p;
    }
}

Coord2D Fader::get_button_pos_int() const
{
    float x = 0;
    float y = 0;
    get_button_pos(x, y);
    return Coord2D(basic::round_int(x), basic::round_int(y));
}

void Fader::make_vector(float& x, float& y, Direction dir, float len) noexcept
{
    if (dir == Direction_HORIZONTAL)
    {
        x = len;
        y = 0;
    }
    else
    {
        x = 0;
        y = -len;
    }
}

bool Fader::compute_wheel(double val, WheelFrame& cur, WheelFrame& next) const noexcept
{
    const int n = int(_wheel_arr.size());
    if (n == 0) { return false; }
    double c = std::fmod((val - _wheel_ref_pos) / _wheel_val_step, 1.0);
    // Below the reference the cycle runs on backwards; a step of 0 shows frame 0 still.
    if (!std::isfinite(c)) { c = 0; }
    else if (c < 0) { c += 1; }
    const double g   = c * n;
    // Adding 1 to a tiny negative c can round to exactly 1, so g can equal n. The clamp then keeps
    // the last frame with phi = 1, which draws frame 0 alone at full opacity.
    const int    i   = std::clamp(basic::floor_int(g), 0, n - 1);
    const double phi = g - i;
    const double s   = _wheel_pix_step / n;
    const double o   = s * phi;
    cur              = {i, 1 - phi, o};
    next             = {(i + 1) % n, phi, o - s};
    return true;
}

void Fader::stop_user_action() { _proto.stop_user_action(); }

int Fader::mouse_capture_lost(MouseCaptureLost&)
{
    _proto.mouse_capture_lost();
    _proto.pressed_flag = false;
    return 0;
}

int Fader::mouse_click(MouseClick& msg)
{
    // The cursor comes back on the handle's hot point.
    if (msg.get_state() == MouseMessage::RELEASED)
    {
        _proto.behaviour.set_mouse_release_pos(get_button_pos_int());
    }
    return _proto.mouse_click(msg,
                              [&]
                              {
                                  // rel is measured from the control and hit from the handle,
                                  // which is how the button picture tests a point. In wheel click
                                  // mode the test is skipped and a press anywhere drags.
                                  const Coord2D rel = msg.get_pos() - get_coord();
                                  const Coord2D hit = rel - get_button_pos_int();
                                  if (!_wheel_click_mode_flag && !_button.check_point(hit))
                                  {
                                      // The speed grows with the distance from the handle: a click
                                      // 40 pixels above it, amplitude 200 and side speed 2 give
                                      // 40.5 * 2 / 200 = 0.405. The half pixel keeps a click level
                                      // with the handle from giving 0, and dividing by a negative
                                      // amplitude reverses the direction.
                                      _proto.click_pos = msg.get_pos();
                                      // A fader without travel has no speed to give.
                                      _proto.speed_in_use = (_amplitude == 0)
                                                                ? 0.f
                                                                : (float(dot(hit, _axis)) + 0.5f) *
                                                                      _side_click_speed /
                                                                      float(_amplitude);
                                      _proto.behaviour.start_attracting(get_val());
                                      return;
                                  }
                                  // The cursor returns to the click point if the start is refused.
                                  _proto.behaviour.set_mouse_release_pos(rel);
                                  _proto.behaviour.start_dragging(get_val());
                              });
}

int Fader::mouse_move(MouseMove& msg)
{
    // Read before the protocol handles the move, so that it tells the state in which the move
    // arrived.
    const bool dragging_flag =
        !_proto.released_flag && _proto.behaviour.get_mode() == PotBehaviour::Mode_DRAGGING;
    // With a negative amplitude the value grows against _axis, so the distance from the click
    // point changes sign too.
    const int sign = (_amplitude > 0) - (_amplitude < 0);
    const int ret  = _proto.mouse_move(
         msg, _side_click_speed,
         [&](const Coord2D& pos)
         {
            return PotProtocol::DragAxes{dot(pos, _axis), dot(pos, _cross), get_mouse_range(),
                                         double(_xy_rate)};
        },
         [&](const Coord2D& pos) { return dot(pos - _proto.click_pos, _axis) * sign; });
    // The value may have moved with the drag, so the cursor's return point follows the handle and
    // replaces the click point set at the press.
    if (dragging_flag) { _proto.behaviour.set_mouse_release_pos(get_button_pos_int()); }
    return ret;
}

int Fader::notify(Notify& msg) { return _proto.notify(msg); }

int Fader::redraw(Redraw& msg)
{
    const Rect                dest = msg.get_dest_rect() - get_coord();
    const Coord2D             size(dest.x2 - dest.x1, dest.y2 - dest.y1);
    RenderingBufferInterface& buf   = msg.get_rend_buf_ref();
    const float               alpha = _transparency;
    float                     hx    = 0;
    float                     hy    = 0;
    // The exact position is kept for drawing, so the handle can move by less than a pixel.
    get_button_pos(hx, hy);
    const float x1 = float(dest.x1);
    const float y1 = float(dest.y1);
    // A picture drawn at the handle, or over dest when fixed.
    auto draw = [&](const Picture& pic, bool at_handle_flag)
    {
        // Subtracting the handle offset from the area's corner shifts the picture by that offset;
        // the top layer below gets it negated for the same reason.
        if (at_handle_flag) { pot::blit_subpix(pic, x1 - hx, y1 - hy, size, buf, alpha); }
        else { pot::blit(pic, dest, buf, alpha); }
    };
    const bool selection_flag = (_pic_flags & PicFlags_SELECTION) != 0 && is_activated();

    if ((_pic_flags & PicFlags_GRADUATION) != 0) { draw(_graduation, false); }
    // This test and the one near the end exclude each other, so the selection is drawn once,
    // either under the wheel and handle or above them.
    if (selection_flag && !_selection_to_top_flag) { draw(_selection, _moving_selection_flag); }

    WheelFrame cur{};
    WheelFrame next{};
    if (compute_wheel(get_val(), cur, next))
    {
        // The current frame goes first and the next one is blended over it, each at its own shift;
        // a vertical shift goes upwards when positive.
        for (const WheelFrame& f : {cur, next})
        {
            float ox = 0;
            float oy = 0;
            make_vector(ox, oy, _direction, float(f.shift));
            pot::blit_subpix(_wheel_arr[size_t(f.index)], x1 - ox, y1 - oy, size, buf,
                             float(f.alpha));
        }
    }

    draw(_button, true);
    if ((_pic_flags & PicFlags_MASK) != 0) { draw(_mask, false); }
    if ((_pic_flags & PicFlags_ARROW) != 0 && !_proto.released_flag &&
        _proto.behaviour.get_mode() == PotBehaviour::Mode_DRAGGING)
    {
        draw(_arrow, true);
    }
    for (int i = 0; i < HighlightMixin::NBR_HIGHLIGHTS; ++i)
    {
        if (is_highlighted(i) && has_highlight_pic(i))
        {
            draw(use_highlight_pic(i), _moving_highlight_flag);
        }
    }
    if (selection_flag && _selection_to_top_flag) { draw(_selection, _moving_selection_flag); }
    redraw_top_layer(msg, basic::round_int(-hx), basic::round_int(-hy));
    return 0;
}

}  // namespace pengui
