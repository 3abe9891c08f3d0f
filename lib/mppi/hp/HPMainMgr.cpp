/*
 * Passes each write to the DSP list, then picks the editor's route by comparing the calling thread
 * with the one that attached the editor.
 */
#include "mppi/hp/HPMainMgr.h"

#include "mppi/hp/HPDspMgrInterface.h"
#include "mppi/hp/HPGuiMgrInterface.h"
#include "mppi/hp/HPGuiUpdateInterface.h"

namespace mppi
{

void HPMainMgr::set_gui_mgr(HPGuiMgrInterface& mgr)
{
    // Stored before the pointer's release store, so a thread whose acquire load sees the pointer
    // also sees this id.
    _gui_thread_id.store(std::this_thread::get_id(), std::memory_order_relaxed);
    _gui_mgr_ptr.store(&mgr, std::memory_order_release);
}

void HPMainMgr::set_param(int index, float val)
{
    if (_dsp_mgr_ptr == nullptr) { return; }
    _dsp_mgr_ptr->set_param(index, val);

    // Loaded once, so a detach after the test cannot make the local pointer null.
    HPGuiMgrInterface* gui_mgr_ptr = _gui_mgr_ptr.load(std::memory_order_acquire);
    if (gui_mgr_ptr == nullptr) { return; }
    if (std::this_thread::get_id() == _gui_thread_id.load(std::memory_order_relaxed))
    {
        gui_mgr_ptr->set_param(index, val);
    }
    else if (HPGuiUpdateInterface* hook_ptr = _gui_update_ptr.load(std::memory_order_acquire))
    {
        hook_ptr->push_hp_update(index, val);
    }
}

int HPMainMgr::get_nbr_param() const
{
    return (_dsp_mgr_ptr != nullptr) ? _dsp_mgr_ptr->get_nbr_param() : 0;
}

NormalizedParamInterface& HPMainMgr::use_param_ref(int index)
{
    // Needs set_dsp_mgr() first: unlike set_param(), there is no null fallback for a reference.
    return _dsp_mgr_ptr->use_param_ref(index);
}

const NormalizedParamInterface& HPMainMgr::use_param_ref(int index) const
{
    return _dsp_mgr_ptr->use_param_ref(index);
}

}  // namespace mppi
