#pragma once

namespace pengui
{

class ControlInterface;
class ShowObject;

// The built-in refresh timer of a meter: it runs while the meter is shown and the built-in timer
// is selected. Meters fed by a shared timer switch it off. GUI thread only.
class VuMeterTimer
{
public:
    explicit VuMeterTimer(float period) noexcept : _period(period) {}

    // The meter's refresh period; a running timer keeps its old period. A period that is not
    // positive runs no timer.
    void  set_period(float period) noexcept { _period = period; }
    float get_period() const noexcept { return _period; }
    int   get_timer_id() const noexcept { return _timer_id; }
    bool  is_built_in() const noexcept { return _built_in_flag; }

    void activate(ControlInterface& meter);
    void deactivate(ControlInterface& meter);
    void select_built_in(ControlInterface& meter, bool flag);
    void show(ControlInterface& meter, const ShowObject& msg);

private:
    int   _timer_id = -1;
    float _period;  // s
    bool  _built_in_flag = true;
};

}  // namespace pengui
