/*
 * Appends itself to the listener chain of a parameter's control and turns an activation there into
 * a select_param call with the index copied at init.
 */
#include "mppi/gui/learn/MidiAutoBindListener.h"

#include "mppi/gui/listen/ListenerBase.h"
#include "mppi/gui/learn/MidiAutoBindMgr.h"
#include "pengui/ctrl/ControlInterface.h"

namespace mppi
{

void MidiAutoBindListener::init(MidiAutoBindMgr& mgr, ListenerBase& main)
{
    _main_ptr    = &main;
    _mgr_ptr     = &mgr;
    _param_index = main.get_param_index();
    if (main.has_ci()) { main.use_ci().push_back_listener(this); }
}

void MidiAutoBindListener::activate()
{
    if (_mgr_ptr != nullptr) { _mgr_ptr->select_param(_param_index); }
}

}  // namespace mppi
