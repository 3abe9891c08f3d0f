#pragma once

#include "basic/SharedPtr.h"
#include "mppi/core/iface/PluginInternal.h"

// Creates an effect switch parameter at 0, registers it and returns it; the registry owns it.
// [main]
template <typename T> T* make_switch_param(mppi::PluginInternal& registry)
{
    basic::SharedPtr<T> sptr(new T);
    sptr->init(0.0, 0);
    registry.register_param(sptr);
    return sptr.get();
}
