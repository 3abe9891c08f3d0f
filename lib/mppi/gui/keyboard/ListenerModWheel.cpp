/*
 * Hands the wheel's value to the keyboard manager and returns it unchanged.
 */
#include "mppi/gui/keyboard/ListenerModWheel.h"

#include "mppi/gui/keyboard/MidiGuiKeyboardMgr.h"

namespace mppi
{

double ListenerModWheel::change_num_val_user(double val, int)
{
    _mgr.set_mod_wheel_user(float(val));
    return val;
}

}  // namespace mppi
