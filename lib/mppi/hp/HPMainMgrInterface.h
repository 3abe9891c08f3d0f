#pragma once

#include "mppi/hp/HPMgrInterface.h"

namespace mppi
{

class HPDspMgrInterface;
class HPGuiMgrInterface;

// Where every hidden-parameter write goes: the DSP side's list first, then the editor's.
class HPMainMgrInterface : public HPMgrInterface
{
public:
    virtual void set_dsp_mgr(HPDspMgrInterface& mgr) = 0;
    virtual void set_gui_mgr(HPGuiMgrInterface& mgr) = 0;
};

}  // namespace mppi
