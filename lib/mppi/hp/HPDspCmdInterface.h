#pragma once

#include "mppi/hp/HPCmdInterface.h"

namespace mppi
{

// The DSP side's command sink for hidden parameters: stores the value in the parameter, runs its
// set hook, notifies its listener, then mirrors the value to the editor when one is attached.
class HPDspCmdInterface : public HPCmdInterface
{
};

}  // namespace mppi
