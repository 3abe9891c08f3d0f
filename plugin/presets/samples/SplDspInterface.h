#pragma once

#include "presets/samples/SplBkgProcInterface.h"
#include "presets/samples/SplGuiProcInterface.h"

// The DSP-side sample manager: both of its ports.
class SplDspInterface : public SplBkgProcInterface, public SplGuiProcInterface
{
};
