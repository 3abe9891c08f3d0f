/*
 * Shows a level by clipping the bar picture to a share of its own width or height before drawing
 * it over the graduation.
 */
#include "pengui/ctrl/meter/VuMeterRail.h"

#include "basic/fnc.h"
#include "pengui/win/GraphicMessage.h"

namespace pengui
{

VuMeterRail::~VuMeterRail() { deactivate_vu(); }

void VuMeterRail::set_graduation_pic(const Picture& pic)
{
    _graduation = pic;
    _pic_flags |= PicFlags_GRADUATION;
}

void VuMeterRail::set_rail_pic(const Picture& pic)
{
    _rail = pic;
    _pic_flags |= PicFlags_RAIL;
}

int VuMeterRail::notify(Notify&)
{
    send_custom_event(Event_TICK, nullptr);
    return 0;
}

int VuMeterRail::show_object(ShowObject& msg)
{
    _timer.show(*this, msg);
    return 0;
}

int VuMeterRail::redraw(Redraw& msg)
{
    const Rect                r   = msg.get_dest_rect() - get_coord();
    RenderingBufferInterface& buf = msg.get_rend_buf_ref();
    if ((_pic_flags & PicFlags_GRADUATION) != 0) { _graduation.blit(r, buf); }
    // Without a bar there is nothing to clip, so the box of a removed picture is not used.
    if ((_pic_flags & PicFlags_RAIL) == 0) { return 0; }
    const double v   = get_val();
    const double a   = _amplitude;
    const Rect&  box = _rail.get_box();
    if (_type == Type_HORIZONTAL)
    {
        const int w = box.x2 - box.x1;
        // For a bar 200 wide and level 0.25, amplitude 1 keeps columns 0 to 50. Amplitude -1
        // starts at 200 * (1 - 0.25) = 150 and keeps 150 to 200.
        _rail.set_src_clipper(
            (a >= 0) ? Rect(0, -UNLIMITED, basic::floor_int(a * w * v), UNLIMITED)
                     : Rect(basic::floor_int(w * (v * a + 1)), -UNLIMITED, w, UNLIMITED));
    }
    else if (_type == Type_VERTICAL)
    {
        const int h = box.y2 - box.y1;
        // The same rule on rows: a positive amplitude uncovers the bar from its top downwards, a
        // negative one from its bottom upwards.
        _rail.set_src_clipper(
            (a >= 0) ? Rect(-UNLIMITED, 0, UNLIMITED, basic::floor_int(h * v * a))
                     : Rect(-UNLIMITED, basic::floor_int(h * (v * a + 1)), UNLIMITED, h));
    }
    _rail.blit(r, buf);
    return 0;
}

}  // namespace pengui
