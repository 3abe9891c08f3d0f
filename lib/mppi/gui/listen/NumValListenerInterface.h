#pragma once

#include "mppi/gui/listen/NumParamListener.h"

namespace mppi
{

// Listener of a numeric parameter's main control: activating the control selects the panel, and
// every value change, by the user or automatic, reprints the panel's value text box. GUI thread
// only.
class NumValListenerInterface : public NumParamListener
{
public:
    void   activate() override;
    void   deactivate() override {}
    double change_num_val(double val, int priority) override;

    // Prints the natural value of the normalised val into the manager's value text box. Without a
    // manager, a value text-box listener, its text box or a parameter it prints nothing.
    virtual void update_text(double val);
};

}  // namespace mppi
