#pragma once

#include "pengui/ctrl/ControlInterface.h"
#include "pengui/ctrl/meter/VuMeterTimer.h"

namespace pengui
{

// Level meter whose needle turns on an arc. Angles are in turns, counter-clockwise, 0 pointing
// right; the level is used unclamped, so a level beyond 0..1 leaves the arc. On each refresh
// tick it raises custom event 0 and its listener sets the level. GUI thread only.
class VuMeterNeedle : public ControlInterface
{
public:
    enum PicFlags : int
    {
        PicFlags_GRADUATION = 1 << 0,
        PicFlags_LIGHT      = 1 << 1,
        PicFlags_ARROW      = 1 << 2,
        PicFlags_COVER      = 1 << 4
    };
    enum Event : long
    {
        Event_TICK = 0  // no data
    };

    struct Offset
    {
        float dx;  // pixels, right
        float dy;  // pixels, down
    };

    using ControlInterface::ControlInterface;
    ~VuMeterNeedle() override;

    void set_graduation_pic(const Picture& pic);
    void set_light_pic(const Picture& pic);
    void set_arrow_pic(const Picture& pic);
    void set_cover_pic(const Picture& pic);
    void remove_graduation_pic() noexcept { _pic_flags &= ~PicFlags_GRADUATION; }
    void remove_light_pic() noexcept { _pic_flags &= ~PicFlags_LIGHT; }
    void remove_arrow_pic() noexcept { _pic_flags &= ~PicFlags_ARROW; }
    void remove_cover_pic() noexcept { _pic_flags &= ~PicFlags_COVER; }
    void set_time_refresh(float t) noexcept { _timer.set_period(t); }
    // start: turns at level 0; span: turns added at level 1 (negative: clockwise).
    void set_angles(float start, float span) noexcept
    {
        _start_angle = start;
        _angle_span  = span;
    }
    void set_radius(float radius) noexcept { _radius = radius; }

    void activate_vu() { _timer.activate(*this); }
    void desactivate_vu() { _timer.deactivate(*this); }
    void select_built_in_timer(bool flag) { _timer.select_built_in(*this, flag); }

    // Needle angle of the current level, radians.
    double get_needle_angle() const noexcept;
    // Where the needle's hot point lands, from the control's origin (y down).
    Offset get_needle_offset() const noexcept;

    int  get_pic_flags() const noexcept { return _pic_flags; }
    int  get_timer_id() const noexcept { return _timer.get_timer_id(); }
    bool is_built_in_timer() const noexcept { return _timer.is_built_in(); }

    void do_activate(bool) override { invalidate_all(); }
    int  redraw(Redraw& msg) override;
    int  notify(Notify& msg) override;
    int  show_object(ShowObject& msg) override;

private:
    Picture      _graduation;
    Picture      _light;
    Picture      _arrow;
    Picture      _cover;
    int          _pic_flags = 0;
    VuMeterTimer _timer{0.f};
    float        _start_angle = 0;  // turns
    float        _angle_span  = 0;  // turns
    float        _radius      = 0;  // pixels
};

}  // namespace pengui
