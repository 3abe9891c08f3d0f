#pragma once

#include "mppi/gui/panel/NumParamMgrInterface2.h"

namespace mppi
{

// A panel manager that also decides the highlight of its parameter's main control.
class MainParamMgrInterface : public NumParamMgrInterface2
{
public:
    virtual void check_param_highlight() = 0;
};

}  // namespace mppi
