#pragma once

#include "mppi/core/iface/MasterMgrTpl.h"

namespace mppi
{

class NumParamMgrInterface;

// The hub of the numeric-parameter panel managers.
class MasterMgr : public MasterMgrTpl<NumParamMgrInterface>
{
public:
    using MasterMgrTpl::MasterMgrTpl;
};

}  // namespace mppi
