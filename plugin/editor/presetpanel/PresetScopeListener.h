#pragma once

#include "editor/presetpanel/PresetSwitchListenerBase.h"

// The preset panel's scope switch: whether loads and stores take the whole program or only the
// groups the panel's exclusion filter leaves free. Editor thread only.
class PresetScopeListener : public PresetSwitchListenerBase
{
public:
    enum Type
    {
        Type_WHOLE    = 0,
        Type_FILTERED = 1
    };

    void set_scope_type(Type type) { set_on(type == Type_FILTERED); }
    Type get_scope_type() const { return is_on() ? Type_FILTERED : Type_WHOLE; }
};
