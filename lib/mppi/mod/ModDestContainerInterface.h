#pragma once

namespace mppi
{

class ModDest;

// The owner of modulation destinations, told when a destination's channel changes its value or
// when a destination is attached to or detached from a channel.
class ModDestContainerInterface
{
public:
    virtual ~ModDestContainerInterface() = default;

    virtual int            get_nbr_dest()                             = 0;
    virtual const ModDest& use_dest(int index) const                  = 0;
    virtual ModDest&       use_dest(int index)                        = 0;
    virtual void           mod_value_changed(ModDest* dest_ptr)       = 0;  // [audio]
    virtual void           dest_connection_changed(ModDest* dest_ptr) = 0;
};

}  // namespace mppi
