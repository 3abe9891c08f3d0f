#pragma once

#include "mppi/hp/HPMainMgrInterface.h"

namespace mppi
{

// Runs a hidden-parameter write on the caller's thread: the DSP side first (which notifies the
// parameter's listener), then the editor's list when one is attached, so its control follows.
// Until init links the DSP side, writes are dropped and the count is 0.
class HPMainMgr : public HPMainMgrInterface
{
public:
    void set_dsp_mgr(HPDspMgrInterface& mgr) override { _dsp_mgr_ptr = &mgr; }
    void set_gui_mgr(HPGuiMgrInterface& mgr) override { _gui_mgr_ptr = &mgr; }

    void                            set_param(int index, float val) override;
    int                             get_nbr_param() const override;
    NormalizedParamInterface&       use_param_ref(int index) override;
    const NormalizedParamInterface& use_param_ref(int index) const override;

private:
    HPDspMgrInterface* _dsp_mgr_ptr = nullptr;
    HPGuiMgrInterface* _gui_mgr_ptr = nullptr;
};

}  // namespace mppi
