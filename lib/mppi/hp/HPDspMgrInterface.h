#pragma once

#include "basic/SharedPtr.h"
#include "mppi/hp/HPMgrInterface.h"

namespace mppi
{

// The DSP part's list of hidden parameters: the hidden index of a parameter is the count before
// its registration.
class HPDspMgrInterface : public HPMgrInterface
{
public:
    virtual void register_param(basic::SharedPtr<NormalizedParamInterface> param_sptr) = 0;
};

}  // namespace mppi
