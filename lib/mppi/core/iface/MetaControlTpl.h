#pragma once

#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/ctrl/ControlInterface.h"

namespace mppi
{

// What both meta-controls share: one control and the listener (of type L) that binds it to its
// parameter. Plain links; GUI thread only. set_param and update_param need a connected one.
template <typename L> class MetaControlTpl
{
public:
    virtual ~MetaControlTpl() = default;

    bool is_connected() const noexcept { return _ctrl_ptr != nullptr && _listener_ptr != nullptr; }

    // An automatic change of the control: its listeners do not write it back.
    void set_param(double val, int flag) { _ctrl_ptr->set_val_auto(val, flag); }
    // The parameter's own value, flag 1.
    void update_param() { _ctrl_ptr->set_val_auto(use_param()->get_val(), 1); }

    NormalizedParamInterface* use_param() const { return _listener_ptr->use_param(); }
    pengui::ControlInterface* use_control() const noexcept { return _ctrl_ptr; }
    L*                        use_listener() const noexcept { return _listener_ptr; }

protected:
    void store(pengui::ControlInterface& ctrl, L& listener) noexcept
    {
        _ctrl_ptr     = &ctrl;
        _listener_ptr = &listener;
    }

private:
    pengui::ControlInterface* _ctrl_ptr     = nullptr;
    L*                        _listener_ptr = nullptr;
};

}  // namespace mppi
