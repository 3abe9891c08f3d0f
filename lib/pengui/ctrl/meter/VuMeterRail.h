#pragma once

#include "pengui/ctrl/ControlInterface.h"
#include "pengui/ctrl/meter/VuMeterTimer.h"

namespace pengui
{

// Level meter that uncovers part of a bar picture: horizontal (type 0) or vertical (type 1),
// from the near edge for a positive amplitude and from the far edge for a negative one; any
// other type always shows the whole bar. The level is used unclamped. On each refresh tick it
// raises custom event 0 and its listener sets the level. GUI thread only.
class VuMeterRail : public ControlInterface
{
public:
    enum PicFlags : int
    {
        PicFlags_GRADUATION = 1 << 0,
        PicFlags_RAIL       = 1 << 1
    };
    enum Type : int
    {
        Type_HORIZONTAL = 0,
        Type_VERTICAL   = 1
    };
    enum Event : long
    {
        Event_TICK = 0  // no data
    };
    static constexpr int UNLIMITED = 536870911;  // 2^29 - 1: leaves the other axis whole

    using ControlInterface::ControlInterface;
    ~VuMeterRail() override;

    void set_graduation_pic(const Picture& pic);
    void set_rail_pic(const Picture& pic);
    void remove_graduation_pic() noexcept { _pic_flags &= ~PicFlags_GRADUATION; }
    void remove_rail_pic() noexcept { _pic_flags &= ~PicFlags_RAIL; }
    void set_time_refresh(float t) noexcept { _timer.set_period(t); }
    void set_type(int type) noexcept { _type = type; }
    void set_amplitude(float amp) noexcept { _amplitude = amp; }

    void activate_vu() { _timer.activate(*this); }
    void deactivate_vu() { _timer.deactivate(*this); }
    void select_built_in_timer(bool flag) { _timer.select_built_in(*this, flag); }

    int            get_pic_flags() const noexcept { return _pic_flags; }
    int            get_timer_id() const noexcept { return _timer.get_timer_id(); }
    bool           is_built_in_timer() const noexcept { return _timer.is_built_in(); }
    const Picture& use_rail_pic() const noexcept { return _rail; }

    void do_activate(bool) override { invalidate_all(); }
    int  redraw(Redraw& msg) override;
    int  notify(Notify& msg) override;
    int  show_object(ShowObject& msg) override;

private:
    int          _type      = Type_VERTICAL;
    float        _amplitude = 1.0f;
    int          _pic_flags = 0;
    VuMeterTimer _timer{0.f};
    Picture      _graduation;
    Picture      _rail;  // its source rectangle is rewritten at every redraw
};

}  // namespace pengui
