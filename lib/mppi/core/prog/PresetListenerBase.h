#pragma once

#include "pengui/ctrl/DefaultEventListener.h"

namespace mppi
{

class PresetListenerToolkitBase;

// Base of every preset-pane listener: a control listener that reaches its pane's toolkit.
// Editor thread only.
class PresetListenerBase : public virtual pengui::DefaultEventListener
{
public:
    void set_toolkit(PresetListenerToolkitBase& toolkit) noexcept { _toolkit_ptr = &toolkit; }
    bool has_toolkit() const noexcept { return _toolkit_ptr != nullptr; }
    // Only once set.
    PresetListenerToolkitBase&       use_toolkit() noexcept { return *_toolkit_ptr; }
    const PresetListenerToolkitBase& use_toolkit() const noexcept { return *_toolkit_ptr; }

private:
    PresetListenerToolkitBase* _toolkit_ptr = nullptr;  // not owned
};

}  // namespace mppi
