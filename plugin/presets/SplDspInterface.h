#pragma once

#include "presets/SplBkgProcInterface.h"
#include "presets/SplGuiProcInterface.h"

// The DSP-side sample manager: both of its ports.
class SplDspInterface : public SplBkgProcInterface, public SplGuiProcInterface
{
};
