#pragma once

#include "mppi/core/iface/MasterMgrTpl.h"

namespace mppi
{

class NumParamMgrInterface2;

// The hub of the second-generation panel managers.
class MasterMgr2 : public MasterMgrTpl<NumParamMgrInterface2>
{
public:
    using MasterMgrTpl::MasterMgrTpl;
};

}  // namespace mppi
