/*
 * Forwards the selection to the group; before init it does nothing.
 */
#include "mppi/gui/learn/ParamMidiCmdMain.h"

#include "mppi/gui/panel/MCGroupMgr.h"

namespace mppi
{

void ParamMidiCmdMain::select()
{
    if (_group_ptr != nullptr) { _group_ptr->select(); }
}

}  // namespace mppi
