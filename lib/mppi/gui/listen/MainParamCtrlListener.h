#pragma once

#include "mppi/gui/listen/NumParamListenerBase.h"

namespace mppi
{

class MainParamMgrBase;

// Listener of a main parameter's control: a click selects the panel, and every value change,
// by the user or from the program, reprints the value text box. Its manager must be a
// MainParamMgrBase (std::bad_cast otherwise). GUI thread only.
class MainParamCtrlListener : public NumParamListenerBase
{
public:
    void   activate() override;
    void   deactivate() override {}
    double change_num_val(double val, int priority) override;

    // Without a manager, a value text box or a parameter it prints nothing.
    void update_text(double val);
};

// Listener of a main parameter's value text box: a validated text moves the control as a user
// edit; a text that does not read as a value is replaced by the parameter's printing.
class MainParamTbListener : public NumParamListenerBase
{
public:
    void send_custom_event(long event, void* data_ptr) override;
};

}  // namespace mppi
