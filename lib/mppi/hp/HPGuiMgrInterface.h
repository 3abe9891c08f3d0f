#pragma once

#include "mppi/hp/HPMgrInterface.h"

namespace mppi
{

// The editor's list of hidden parameters; the DSP side's main manager mirrors each write to it.
class HPGuiMgrInterface : public HPMgrInterface
{
};

}  // namespace mppi
