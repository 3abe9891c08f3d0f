#pragma once

#include "presets/SplGuiBkgInterface.h"
#include "presets/SplPathTweakerInterface.h"
#include "presets/SplProcBkgInterface.h"

// The background part's sample side: all three of its ports.
class SplBkgInterface : public SplGuiBkgInterface,
                        public SplProcBkgInterface,
                        public SplPathTweakerInterface
{
};
