#include "pengui/ctrl/AutoRepeat.h"

#include "sys/fnc.h"

namespace pengui
{

void AutoRepeat::start() noexcept
{
    const double t  = sys::get_time_stamp();
    _repeating_flag = false;
    _start_time     = t;
    _last_time      = t - _first_delay;
}

bool AutoRepeat::test_event() noexcept
{
    const double t      = sys::get_time_stamp();
    bool         result = false;
    for (;;)
    {
        const double period = _repeating_flag ? _repeat_period : _first_delay;
        // The 0.75 margin keeps a timer that polls at about the period in step.
        if (t - 0.75 * period > _last_time)
        {
            result          = true;
            _repeating_flag = (t - 0.75 * _first_delay > _start_time);
            _last_time += period;
        }
        // A period of 0 or less (or NaN) never moves the event time forward: catching up would
        // loop forever unless the next step uses a positive repeat period.
        if (!(period > 0) && !(_repeating_flag && _repeat_period > 0)) { break; }
        if (!(t - _last_time > 2 * period)) { break; }
    }
    return result;
}

}  // namespace pengui
