#pragma once

namespace pengui
{

// Clock of an action repeated while a button is held: one event at start, the next after the
// first delay, then one per repeat period. Polled by a timer; follows sys::get_time_stamp.
class AutoRepeat
{
public:
    AutoRepeat() noexcept = default;
    AutoRepeat(double first_delay, double repeat_period) noexcept
        : _first_delay(first_delay), _repeat_period(repeat_period)
    {
    }
    virtual ~AutoRepeat() = default;

    void set_times(double first_delay, double repeat_period) noexcept
    {
        _first_delay   = first_delay;
        _repeat_period = repeat_period;
    }

    // The next test_event reports an event at once.
    void start() noexcept;
    // True when an event is due. A poll that fell behind by more than two periods catches up and
    // still reports one event.
    bool test_event() noexcept;

    bool is_repeating() const noexcept { return _repeating_flag; }

private:
    double _first_delay    = 0.25;  // s
    double _repeat_period  = 0.05;  // s
    double _start_time     = 0;     // s
    double _last_time      = 0;     // s, time of the last event
    bool   _repeating_flag = false;
};

}  // namespace pengui
