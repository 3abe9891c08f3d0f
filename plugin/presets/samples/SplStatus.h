#pragma once

#include "basic/bkgload/BkgLoadObjInterface.h"

// Load state of one sample as the sample ports carry it; numbered like the background loader's
// object states, so a loader state converts by value.
enum SplStatus : int
{
    SplStatus_INVALID   = basic::BkgLoadObjInterface::INVALID,
    SplStatus_MISSING   = basic::BkgLoadObjInterface::MISSING,  // also: oscillator without sample
    SplStatus_LOADING   = basic::BkgLoadObjInterface::LOADING,
    SplStatus_AVAILABLE = basic::BkgLoadObjInterface::AVAILABLE,  // the report carries the object
    SplStatus_FAILED    = basic::BkgLoadObjInterface::FAILED      // bad until a rescan
};
