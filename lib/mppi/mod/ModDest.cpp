/*
 * Stores the channel link before telling the container, so its callback reads the new one.
 */
#include "mppi/mod/ModDest.h"

#include "mppi/mod/ModDestContainerInterface.h"

namespace mppi
{

void ModDest::set_channel(ModChannel* channel_ptr)
{
    _channel_ptr = channel_ptr;
    if (_container_ptr != nullptr) { _container_ptr->dest_connection_changed(this); }
}

}  // namespace mppi
