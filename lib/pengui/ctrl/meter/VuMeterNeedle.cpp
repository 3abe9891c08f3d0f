/*
 * Stacks up to four pictures, with only the needle moving: the level gives an angle, and the angle
 * gives both the needle's rotation and its place on a circle around the control's origin.
 */
#include "pengui/ctrl/meter/VuMeterNeedle.h"

#include "pengui/win/GraphicMessage.h"

#include <cmath>

namespace pengui
{

VuMeterNeedle::~VuMeterNeedle() { desactivate_vu(); }

void VuMeterNeedle::set_graduation_pic(const Picture& pic)
{
    _graduation = pic;
    _pic_flags |= PicFlags_GRADUATION;
}

void VuMeterNeedle::set_light_pic(const Picture& pic)
{
    _light = pic;
    _pic_flags |= PicFlags_LIGHT;
}

void VuMeterNeedle::set_arrow_pic(const Picture& pic)
{
    _arrow = pic;
    _pic_flags |= PicFlags_ARROW;
}

void VuMeterNeedle::set_cover_pic(const Picture& pic)
{
    _cover = pic;
    _pic_flags |= PicFlags_COVER;
}

double VuMeterNeedle::get_needle_angle() const noexcept
{
    constexpr double two_pi = 6.283185307179586;
    // With a start of 0.375 and a span of -0.25, level 0.5 gives 0.25 turn, straight up, and level
    // 1 gives 0.125 turn, up and to the right.
    return (double(_angle_span) * get_val() + _start_angle) * two_pi;
}

VuMeterNeedle::Offset VuMeterNeedle::get_needle_offset() const noexcept
{
    const double a = get_needle_angle();
    // The sine is negated because y points down: a radius of 100 at 0.25 turn gives (0, -100),
    // above the origin.
    return Offset{float(_radius * std::cos(a)), float(-_radius * std::sin(a))};
}

int VuMeterNeedle::notify(Notify&)
{
    send_custom_event(Event_TICK, nullptr);
    return 0;
}

int VuMeterNeedle::show_object(ShowObject& msg)
{
    _timer.show(*this, msg);
    return 0;
}

int VuMeterNeedle::redraw(Redraw& msg)
{
    const Rect                r   = msg.get_dest_rect() - get_coord();
    RenderingBufferInterface& buf = msg.get_rend_buf_ref();
    if ((_pic_flags & PicFlags_GRADUATION) != 0) { _graduation.blit(r, buf); }
    if ((_pic_flags & PicFlags_LIGHT) != 0) { _light.blit_alpha(r, buf, float(get_val())); }
    if ((_pic_flags & PicFlags_ARROW) != 0)
    {
        const Offset ofs = get_needle_offset();
        // These coordinates say where the drawn area starts relative to the picture, so moving the
        // needle by ofs means subtracting it.
        _arrow.blit_rotate(float(r.x1) - ofs.dx, float(r.y1) - ofs.dy,
                           Coord2D(r.x2 - r.x1, r.y2 - r.y1), float(get_needle_angle()), buf);
    }
    if ((_pic_flags & PicFlags_COVER) != 0) { _cover.blit(r, buf); }
    return 0;
}

}  // namespace pengui
