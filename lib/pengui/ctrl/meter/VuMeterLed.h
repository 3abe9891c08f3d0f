#pragma once

#include "pengui/ctrl/ControlInterface.h"
#include "pengui/ctrl/meter/VuMeterTimer.h"

namespace pengui
{

// Level meter that fades one LED picture in over its graduation; the opacity follows the
// base-16 logarithm of 1 + 15 v, so low levels still show. On each refresh tick it raises
// custom event 0 and its listener sets the level. GUI thread only.
class VuMeterLed : public ControlInterface
{
public:
    enum PicFlags : int
    {
        PicFlags_GRADUATION = 1 << 0,
        PicFlags_LED        = 1 << 1
    };
    enum Event : long
    {
        Event_TICK = 0  // no data
    };

    using ControlInterface::ControlInterface;
    ~VuMeterLed() override;

    // Opacity of the LED for a level, clamped to 0..1 first.
    static float compute_opacity(double val) noexcept;

    void set_graduation_pic(const Picture& pic);
    void set_led_pic(const Picture& pic);
    void remove_graduation_pic() noexcept { _pic_flags &= ~PicFlags_GRADUATION; }
    void remove_led_pic() noexcept { _pic_flags &= ~PicFlags_LED; }
    void set_time_refresh(double t) noexcept { _timer.set_period(float(t)); }

    void activate_vu() { _timer.activate(*this); }
    void deactivate_vu() { _timer.deactivate(*this); }
    void select_built_in_timer(bool flag) { _timer.select_built_in(*this, flag); }

    int   get_pic_flags() const noexcept { return _pic_flags; }
    int   get_timer_id() const noexcept { return _timer.get_timer_id(); }
    float get_time_refresh() const noexcept { return _timer.get_period(); }
    bool  is_built_in_timer() const noexcept { return _timer.is_built_in(); }

    void do_activate(bool) override { invalidate_all(); }
    int  redraw(Redraw& msg) override;
    int  notify(Notify& msg) override;
    int  show_object(ShowObject& msg) override;

private:
    Picture      _graduation;
    Picture      _led;
    int          _pic_flags = 0;
    VuMeterTimer _timer{-1.0f};  // -1: no period set
};

}  // namespace pengui
