/*
 * Turns the detector's latch into on and off edges: a tick leads to a reading, and the control is
 * touched just when it differs from the remembered state.
 */
#include "mppi/gui/listen/ListenerClipLed.h"

#include "dsp/dyn/ClipDetector.h"
#include "pengui/ctrl/button/Diode.h"

namespace mppi
{

void ListenerClipLed::send_custom_event(long event, void*)
{
    if (event == pengui::Diode::Event_TICK) { refresh_led_state(); }
}

void ListenerClipLed::refresh_led_state()
{
    if (_det_ptr == nullptr) { return; }
    // Clips before ticks 1 and 2 but not 3 light the LED at 1 and put it out at 3.
    const bool state = _det_ptr->read_and_clear();
    if (state == _last_state_flag) { return; }
    if (has_ci())
    {
        pengui::ControlInterface& ctrl = use_ci();
        // Any control shows the state; only a diode fades.
        if (auto* diode_ptr = dynamic_cast<pengui::Diode*>(&ctrl)) { diode_ptr->start_anim(); }
        ctrl.set_val_user(state ? 1.0 : 0.0, PRIORITY);
    }
    _last_state_flag = state;
}

}  // namespace mppi
