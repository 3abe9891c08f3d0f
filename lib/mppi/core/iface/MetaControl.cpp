/*
 * Links a control with the listener that ties it to a parameter, skipping a redundant listener
 * change.
 */
#include "mppi/core/iface/MetaControl.h"

namespace mppi
{

void MetaControl::connect(pengui::ControlInterface& ctrl, ListenerBase& listener)
{
    store(ctrl, listener);
    pengui::EventListenerInterface* listener_ptr = &listener;
    if (ctrl.get_listener() != listener_ptr) { ctrl.set_listener(listener_ptr); }
}

}  // namespace mppi
