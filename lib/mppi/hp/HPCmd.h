#pragma once

#include "mppi/hp/HPDspCmdInterface.h"
#include "mppi/hp/HPGuiCmdInterface.h"
#include "mppi/hp/HPMainMgrInterface.h"

namespace mppi
{

// A command sink that forwards to the main manager; unlinked, it drops writes and counts 0.
template <typename I> class HPCmdBase : public I
{
public:
    void                set_main_mgr(HPMainMgrInterface& mgr) noexcept { _main_mgr_ptr = &mgr; }
    HPMainMgrInterface* use_main_mgr() const noexcept { return _main_mgr_ptr; }

    void set_param(int index, float val) override
    {
        if (_main_mgr_ptr != nullptr) { _main_mgr_ptr->set_param(index, val); }
    }
    int get_nbr_param() const override
    {
        return (_main_mgr_ptr != nullptr) ? _main_mgr_ptr->get_nbr_param() : 0;
    }

private:
    HPMainMgrInterface* _main_mgr_ptr = nullptr;
};

// The DSP side's writer of hidden parameters (the MPC manager and the Malvarin keyboard write
// through it).
class HPDspCmd : public HPCmdBase<HPDspCmdInterface>
{
};

// The editor's writer of hidden parameters.
class HPGuiCmd : public HPCmdBase<HPGuiCmdInterface>
{
};

}  // namespace mppi
