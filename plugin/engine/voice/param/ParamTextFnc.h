#pragma once

// The helpers moved next to the band parameters, which need them below the engine.
#include "zd_lib/param/ParamTextFnc.h"
