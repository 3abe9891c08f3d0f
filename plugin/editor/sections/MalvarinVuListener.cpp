#include "editor/sections/MalvarinVuListener.h"

#include "mppi/malv/MalvLedMgrInterface.h"
#include "pengui/ctrl/ControlInterface.h"

#include <cmath>

void MalvarinVuListener::init(mppi::MalvLedMgrInterface& led_mgr, int key) noexcept
{
    _led_mgr_ptr = &led_mgr;
    _key         = key;
}

void MalvarinVuListener::refresh_led_state()
{
    if (_led_mgr_ptr == nullptr) { return; }
    const float val = _led_mgr_ptr->get_key_led_value(_key);
    // Relative to the new level: a first level of 0 is never pushed, the LED already shows 0.
    if (!(std::fabs(double(val) - double(_last_val)) > 1e-9 * std::fabs(double(val)))) { return; }
    _last_val = val;
    use_ci().set_val_user(val, 0);
}

void MalvarinVuListener::send_custom_event(long event, void*)
{
    if (event == 0) { refresh_led_state(); }
}
