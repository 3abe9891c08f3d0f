#pragma once

#include "mppi/hp/HPCmdInterface.h"

namespace mppi
{

// The editor's command sink for hidden parameters: its writes go to the DSP side's main manager.
class HPGuiCmdInterface : public HPCmdInterface
{
};

}  // namespace mppi
