#pragma once

#include "mppi/core/prog/PresetListenerBase.h"
#include "pengui/ctrl/ControlInterface.h"

// A two-state switch of the preset panel: on from 0.5 up. Without a control it reads off and
// ignores changes. Editor thread only.
class PresetSwitchListenerBase : public virtual mppi::PresetListenerBase
{
public:
    // Flags of the panel's own changes of its controls.
    static constexpr int USER_FLAGS = 200;

    bool is_on() const { return has_ci() && use_ci().get_val() >= 0.5; }
    void set_on(bool on_flag)
    {
        if (has_ci()) { use_ci().set_val_user(on_flag ? 1.0 : 0.0, USER_FLAGS); }
    }
};
