/*
 * Sends a slot's stored value out through the command sink and hands highlight checks up to the
 * group, which passes them to its own parent.
 */
#include "mppi/gui/panel/MCParamMgr.h"

#include "mppi/gui/panel/MCGroupMgr.h"
#include "mppi/hp/HPGuiCmdInterface.h"
#include "mppi/hp/HPMasterMgr.h"
#include "mppi/param/NormalizedParamInterface.h"

namespace mppi
{

void MCParamMgr::post_init()
{
    if (_master_mgr_ptr == nullptr || _master_mgr_ptr->use_cmd_ptr() == nullptr) { return; }
    // Without a bound parameter there is no value to send; the group binds the listener before it
    // calls this.
    if (!_ctrl_listener_sptr || _ctrl_listener_sptr->use_param() == nullptr) { return; }
    _master_mgr_ptr->use_cmd_ptr()->set_param(_index, _ctrl_listener_sptr->use_param()->get_val());
}

void MCParamMgr::check_param_highlight()
{
    if (_parent_ptr != nullptr) { _parent_ptr->check_param_highlight(); }
}

}  // namespace mppi
