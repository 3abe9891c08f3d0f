#pragma once

#include "basic/DynArray.h"
#include "mppi/core/iface/MetaControlTpl.h"
#include "mppi/hp/HPListenerBase.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/ctrl/ControlInterface.h"

namespace mppi
{

// Relays one hidden parameter to the control bound to it. Callers test is_connected() before
// set_param and update_param.
class HPMetaControl : public MetaControlTpl<HPListenerBase>
{
public:
    // Always makes the listener the control's listener.
    void connect(pengui::ControlInterface& ctrl, HPListenerBase& listener)
    {
        store(ctrl, listener);
        ctrl.set_listener(&listener);
    }
};

// One meta-control per hidden parameter.
class HPMetaControlList : public basic::DynArray<HPMetaControl>
{
};

}  // namespace mppi
