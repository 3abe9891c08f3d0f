/*
 * Starts and stops a meter's timer according to its visibility and the built-in choice; a negative
 * id means that no timer runs.
 */
#include "pengui/ctrl/meter/VuMeterTimer.h"

#include "pengui/ctrl/button/ButtonFrame.h"
#include "pengui/ctrl/ControlInterface.h"
#include "pengui/win/ShowObject.h"

namespace pengui
{

void VuMeterTimer::activate(ControlInterface& meter)
{
    // The id guard makes repeated calls harmless; neither the built-in choice nor the visibility
    // is tested here, so the callers below do it.
    if (_timer_id < 0) { button::start_timer(meter, _period, _timer_id); }
}

void VuMeterTimer::deactivate(ControlInterface& meter) { button::stop_timer(meter, _timer_id); }

void VuMeterTimer::select_built_in(ControlInterface& meter, bool flag)
{
    if (flag == _built_in_flag) { return; }
    _built_in_flag = flag;
    if (!flag) { deactivate(meter); }
    else if (meter.is_shown()) { activate(meter); }
}

void VuMeterTimer::show(ControlInterface& meter, const ShowObject& msg)
{
    if (msg.is_shown() && _built_in_flag) { activate(meter); }
    else { deactivate(meter); }
}

}  // namespace pengui
