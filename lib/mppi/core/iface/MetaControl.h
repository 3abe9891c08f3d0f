#pragma once

#include "basic/DynArray.h"
#include "mppi/core/iface/MetaControlTpl.h"
#include "mppi/gui/listen/ListenerBase.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/ctrl/ControlInterface.h"

namespace mppi
{

// Relays one host parameter between the plug-in side and the control bound to it. A write on the
// plug-in side reaches the editor as GuiInterface::set_param and moves the control here.
class MetaControl : public MetaControlTpl<ListenerBase>
{
public:
    // Keeps a listener the control already has in front, rather than setting it again.
    void connect(pengui::ControlInterface& ctrl, ListenerBase& listener);
};

// One meta-control per host parameter, in host index order.
class MetaControlList : public basic::DynArray<MetaControl>
{
};

}  // namespace mppi
