#pragma once

namespace mppi
{

class TimeUnit;

// GUI objects that follow a change of the display time unit.
class TimeUnitSensitiveInterface
{
public:
    virtual ~TimeUnitSensitiveInterface() = default;

    void change_time_unit(const TimeUnit& unit) { do_change_time_unit(unit); }  // [gui]

protected:
    virtual void do_change_time_unit(const TimeUnit& unit) = 0;
};

}  // namespace mppi
