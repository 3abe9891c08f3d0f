#pragma once

#include "mppi/hp/HPListenerBase.h"

namespace mppi
{

class MalvarinParamMgr;

// A hidden-parameter listener of the editor's Malvarin panel that also reaches the holder of its
// knob (text boxes and sibling listeners). Editor thread only.
class MalvarinListenerBase : public HPListenerBase
{
public:
    void set_param_mgr(MalvarinParamMgr& mgr) noexcept { _param_mgr_ptr = &mgr; }
    // Null until set.
    MalvarinParamMgr* use_param_mgr() const noexcept { return _param_mgr_ptr; }

private:
    MalvarinParamMgr* _param_mgr_ptr = nullptr;  // not owned
};

}  // namespace mppi
