#pragma once

#include "mppi/hp/HPCmdInterface.h"

namespace mppi
{

class NormalizedParamInterface;

class HPMgrInterface : public HPCmdInterface
{
public:
    // No bounds check: index below get_nbr_param().
    virtual NormalizedParamInterface&       use_param_ref(int index)       = 0;
    virtual const NormalizedParamInterface& use_param_ref(int index) const = 0;
};

}  // namespace mppi
