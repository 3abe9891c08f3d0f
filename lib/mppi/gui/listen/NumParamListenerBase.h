#pragma once

#include "mppi/gui/listen/ListenerBase.h"

namespace mppi
{

class NumParamMgrInterface2;

// Listener of a panel control or text box that knows its panel manager. ListenerBase is a
// virtual base so that a listener combined with the time-unit interfaces holds a single one.
// GUI thread only.
class NumParamListenerBase : public virtual ListenerBase
{
public:
    // Set by the manager that takes the listener.
    void set_num_param_mgr(NumParamMgrInterface2* mgr_ptr) noexcept { _mgr_ptr = mgr_ptr; }
    NumParamMgrInterface2* use_num_param_mgr() const noexcept { return _mgr_ptr; }

private:
    NumParamMgrInterface2* _mgr_ptr = nullptr;  // not owned
};

}  // namespace mppi
