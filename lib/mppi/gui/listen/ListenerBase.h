#pragma once

#include "pengui/ctrl/DefaultEventListener.h"

namespace mppi
{

class HostGuiInterface;
class MetaControlList;
class NormalizedParamInterface;

// The listener that binds a control to one host parameter: the user's changes become writes
// through the editor's host services, carrying the control's flag as the write priority. GUI
// thread only.
class ListenerBase : public virtual pengui::DefaultEventListener
{
public:
    void             set_meta_list(MetaControlList& mcl) noexcept { _mcl_ptr = &mcl; }
    MetaControlList* use_meta_list() const noexcept { return _mcl_ptr; }
    int              get_param_index() const noexcept { return _param_index; }

    virtual void                      set_host(HostGuiInterface& host) { _host_ptr = &host; }
    virtual HostGuiInterface*         get_host() const { return _host_ptr; }
    virtual void                      associate_param(int index, NormalizedParamInterface& param);
    virtual NormalizedParamInterface* use_param() const { return _param_ptr; }
    // Shows the parameter's value on the control, as an automatic change with flag 1.
    virtual void update_display();

    // Write arbitration by the host at the control's priority. Unbound (no host or no
    // parameter), the listener allows everything and writes nothing.
    bool can_num_val_be_changed(int priority) override;
    bool reserve_num_val(int priority) override;
    void release_num_val(int priority) override;
    // Writes the value to the parameter; returns it unchanged.
    double change_num_val_user(double val, int priority) override;

private:
    bool is_bound() const noexcept { return _host_ptr != nullptr && _param_index >= 0; }

    MetaControlList*          _mcl_ptr     = nullptr;
    HostGuiInterface*         _host_ptr    = nullptr;
    int                       _param_index = -1;
    NormalizedParamInterface* _param_ptr   = nullptr;
};

}  // namespace mppi
