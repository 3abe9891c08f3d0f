#pragma once

#include "editor/presetpanel/PresetSwitchListenerBase.h"

// The preset panel's memory switch: at store, every preset choice stores the running program
// instead of loading. The all button is enabled exactly while the switch is at store. Editor
// thread only.
class PresetMemListener : public PresetSwitchListenerBase
{
public:
    enum Type
    {
        Type_LOAD  = 0,
        Type_STORE = 1
    };

    // Enables the all button when the switch leaves load, disables it otherwise.
    double change_num_val_user(double val, int flags) override;

    void set_action_type(Type type) { set_on(type == Type_STORE); }
    Type get_action_type() const { return is_on() ? Type_STORE : Type_LOAD; }
};
