#include "mppi/hp/HPMainMgr.h"

#include "mppi/hp/HPDspMgrInterface.h"
#include "mppi/hp/HPGuiMgrInterface.h"

namespace mppi
{

void HPMainMgr::set_param(int index, float val)
{
    if (_dsp_mgr_ptr == nullptr) { return; }
    _dsp_mgr_ptr->set_param(index, val);
    if (_gui_mgr_ptr != nullptr) { _gui_mgr_ptr->set_param(index, val); }
}

int HPMainMgr::get_nbr_param() const
{
    return (_dsp_mgr_ptr != nullptr) ? _dsp_mgr_ptr->get_nbr_param() : 0;
}

NormalizedParamInterface& HPMainMgr::use_param_ref(int index)
{
    return _dsp_mgr_ptr->use_param_ref(index);
}

const NormalizedParamInterface& HPMainMgr::use_param_ref(int index) const
{
    return _dsp_mgr_ptr->use_param_ref(index);
}

}  // namespace mppi
