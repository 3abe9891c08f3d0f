/*
 * Passes a selection on to the group if one is set.
 */
#include "mppi/gui/ParamMidiCmdMain.h"

#include "mppi/gui/MCGroupMgr.h"

namespace mppi
{

void ParamMidiCmdMain::select()
{
    if (_group_ptr != nullptr) { _group_ptr->select(); }
}

}  // namespace mppi
