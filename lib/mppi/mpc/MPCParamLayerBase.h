/*
 * Keeps a layer's link to the channels it may connect to; the container is not owned, and the
 * pointer is null until set_channel_container() is called.
 */
#pragma once

#include "mppi/mpc/MPCParamLayerInterface.h"

namespace mppi
{

class ModChannelContainerInterface;

class MPCParamLayerBase : public MPCParamLayerInterface
{
public:
    void set_channel_container(ModChannelContainerInterface& cont) noexcept { _cont_ptr = &cont; }
    ModChannelContainerInterface*       use_channel_container() noexcept { return _cont_ptr; }
    const ModChannelContainerInterface* use_channel_container() const noexcept { return _cont_ptr; }

private:
    ModChannelContainerInterface* _cont_ptr = nullptr;
};

}  // namespace mppi
