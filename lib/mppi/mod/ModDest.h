#pragma once

#include "mppi/mod/ModBase.h"

namespace mppi
{

class ModChannel;
class ModDestContainerInterface;

// A modulation destination, owned by the object that reacts to it (its container).
class ModDest : public ModBase
{
public:
    using ModBase::ModBase;

    ModChannel* get_channel() const noexcept { return _channel_ptr; }
    // Only the channel calls this; the container learns about it through
    // dest_connection_changed.
    void set_channel(ModChannel* channel_ptr);

    ModDestContainerInterface* get_container() const noexcept { return _container_ptr; }
    void                       set_container(ModDestContainerInterface* container_ptr) noexcept
    {
        _container_ptr = container_ptr;
    }

    bool is_active() const noexcept { return _active_flag; }
    void set_active(bool active_flag) noexcept { _active_flag = active_flag; }

private:
    ModChannel*                _channel_ptr   = nullptr;
    ModDestContainerInterface* _container_ptr = nullptr;
    bool                       _active_flag   = true;
};

}  // namespace mppi
