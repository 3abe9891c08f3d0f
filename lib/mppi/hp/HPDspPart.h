#pragma once

#include "mppi/core/iface/DspInterface.h"
#include "mppi/hp/HPCmd.h"
#include "mppi/hp/HPDspMgr.h"
#include "mppi/hp/HPMainMgr.h"

namespace mppi
{

// Mix-in of the DSP object that holds its hidden parameters: the list, the main manager every
// write goes through, and the command object the DSP-side writers use.
class HPDspPart : public virtual DspInterface
{
public:
    // Links the command object to the main manager and the main manager to the list.
    int  init_hp();
    void restore_hp() { _hp_dsp_mgr.restore(); }

    HPMainMgr&      use_hp_main_mgr() noexcept { return _hp_main_mgr; }
    HPDspCmd&       use_hp_dsp_cmd() noexcept { return _hp_dsp_cmd; }
    HPDspMgr&       use_hp_dsp_mgr() noexcept { return _hp_dsp_mgr; }
    const HPDspMgr& use_hp_dsp_mgr() const noexcept { return _hp_dsp_mgr; }

private:
    HPMainMgr _hp_main_mgr;
    HPDspCmd  _hp_dsp_cmd;
    HPDspMgr  _hp_dsp_mgr;
};

}  // namespace mppi
