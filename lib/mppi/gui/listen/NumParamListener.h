#pragma once

#include "mppi/gui/listen/ListenerBase.h"

namespace mppi
{

class NumParamMgrInterface;

// Listener of one of the controls or text boxes of a numeric parameter panel. GUI thread only.
class NumParamListener : public virtual ListenerBase
{
public:
    void                  set_num_param_mgr(NumParamMgrInterface& mgr) noexcept { _mgr_ptr = &mgr; }
    NumParamMgrInterface* use_num_param_mgr() const noexcept { return _mgr_ptr; }

private:
    NumParamMgrInterface* _mgr_ptr = nullptr;  // not owned
};

// Listeners of the panel's LFO controls and text boxes and of its value text box. They bind and
// write like any parameter listener and add nothing: no panel of this edition creates them.
class LfoTypeCtrlListener : public NumParamListener
{
};
class LfoAmpCtrlListener : public NumParamListener
{
};
class LfoTypeTbListener : public NumParamListener
{
};
class LfoAmpTbListener : public NumParamListener
{
};
class LfoPerTbListener : public NumParamListener
{
};
class NumValTbListener : public NumParamListener
{
};

}  // namespace mppi
