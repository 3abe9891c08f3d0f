#pragma once

#include "presets/samples/SplGuiBkgInterface.h"
#include "presets/samples/SplPathTweakerInterface.h"
#include "presets/samples/SplProcBkgInterface.h"

// The background part's sample side: all three of its ports.
class SplBkgInterface : public SplGuiBkgInterface,
                        public SplProcBkgInterface,
                        public SplPathTweakerInterface
{
};
