#pragma once

namespace mppi
{

class ModChannel;

// The owner of a set of channels, told when a channel's status flips.
class ModChannelContainerInterface
{
public:
    virtual ~ModChannelContainerInterface() = default;

    virtual int               get_nbr_chn()                = 0;
    virtual const ModChannel& use_channel(int index) const = 0;
    virtual ModChannel&       use_channel(int index)       = 0;
    virtual void              channel_status_changed()     = 0;
};

}  // namespace mppi
