/*
 * Stores the user's switch value, rounded, in the shared selection mode.
 */
#include "editor/panes/midi/MPCSelModeListener.h"

#include "basic/fnc.h"
#include "mppi/mpc/MPCSelMode.h"

double MPCSelModeListener::change_num_val_user(double val, int /*priority*/)
{
    _mode_ptr->_mode = basic::round_int(val);
    return val;
}
