#pragma once

#include "mppi/hp/HPListenerBase.h"

namespace mppi
{

class MCParamMgr;

// Listener of one slot of a MIDI-control group; through its slot manager, code holding the
// listener finds the slot's control listener and the group. GUI thread only.
class MCListenerBase : public HPListenerBase
{
public:
    void        set_slot_mgr(MCParamMgr* mgr_ptr) noexcept { _slot_mgr_ptr = mgr_ptr; }
    MCParamMgr* use_slot_mgr() const noexcept { return _slot_mgr_ptr; }

private:
    MCParamMgr* _slot_mgr_ptr = nullptr;  // not owned
};

}  // namespace mppi
