#pragma once

#include "pengui/ctrl/DefaultEventListener.h"

namespace mppi
{

class ListenerBase;
class MidiAutoBindMgr;

// Sits behind a parameter's own listener on its control and reports presses of that control to
// the auto-bind manager, which makes the parameter the learn candidate. GUI thread only.
class MidiAutoBindListener : public pengui::DefaultEventListener
{
public:
    // Joins the chain of the main listener's control, when it has one.
    void          init(MidiAutoBindMgr& mgr, ListenerBase& main);
    ListenerBase* use_main_listener() const noexcept { return _main_ptr; }
    int           get_param_index() const noexcept { return _param_index; }

    void activate() override;

private:
    MidiAutoBindMgr* _mgr_ptr     = nullptr;  // not owned
    ListenerBase*    _main_ptr    = nullptr;  // not owned
    int              _param_index = -1;
};

}  // namespace mppi
