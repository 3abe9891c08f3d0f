/*
 * Forwards the selection to the group if the mode, read afresh at each call, is 1.
 */
#include "mppi/gui/learn/ParamMidiCmdMod.h"

#include "mppi/gui/panel/MCGroupMgr.h"
#include "mppi/mpc/MPCSelMode.h"

namespace mppi
{

void ParamMidiCmdMod::select()
{
    if (_group_ptr != nullptr && _sel_mode_ptr != nullptr && _sel_mode_ptr->_mode == 1)
    {
        _group_ptr->select();
    }
}

}  // namespace mppi
