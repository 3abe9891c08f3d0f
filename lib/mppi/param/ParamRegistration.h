#pragma once

#include "basic/SharedPtr.h"
#include "mppi/mod/MidiModParam.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "mppi/core/iface/NotifiedInterface.h"
#include "mppi/core/iface/PluginInternal.h"

#include <initializer_list>
#include <utility>

namespace mppi
{

// Helpers of the objects that create their own sub-parameters.

// Creates a parameter, initialises it with args, registers it with the plug-in (which owns it
// from then on; it takes the next host index) and makes listener its listener.
template <typename P, typename... Args>
P* create_and_register_param(PluginInternal& plugin, NotifiedInterface& listener, Args&&... args)
{
    P*                                         param_ptr = new P;
    basic::SharedPtr<NormalizedParamInterface> param_sptr(param_ptr);
    param_ptr->init(std::forward<Args>(args)...);
    plugin.register_param(param_sptr);
    param_ptr->set_notified(&listener);
    return param_ptr;
}

// Forwards the poly mode to each parameter that exists, in the order given.
inline void set_poly_mode_each(std::initializer_list<MidiModParam*> param_list, bool poly_flag)
{
    for (MidiModParam* param_ptr : param_list)
    {
        if (param_ptr != nullptr) { param_ptr->set_poly_mode(poly_flag); }
    }
}

struct ParamDefault
{
    NormalizedParamInterface* param_ptr;
    double                    val_nat;
};

// Sets each parameter that exists to its default natural value, in the order given; each one
// notifies its listener.
inline void set_default_each(std::initializer_list<ParamDefault> default_list)
{
    for (const ParamDefault& d : default_list)
    {
        if (d.param_ptr != nullptr) { d.param_ptr->set_val_nat(d.val_nat); }
    }
}

}  // namespace mppi
