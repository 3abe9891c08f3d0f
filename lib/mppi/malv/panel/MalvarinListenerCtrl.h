#pragma once

#include "mppi/malv/panel/MalvarinListenerBase.h"

namespace mppi
{

// The listener of a Malvarin knob: keeps the holder's value text box in step with the knob,
// whether the user or an automatic change moved it. Editor thread only.
class MalvarinListenerCtrl : public MalvarinListenerBase
{
public:
    static constexpr long TXT_LEN = 128;

    // The default path (the side manager sees the value), then the text; the value unchanged.
    double change_num_val(double val, int priority) override;
    // The parameter's value on the knob, as an automatic change with flag 0.
    void update_display() override;
    // Prints the normalised value in the parameter's natural form into the value text box;
    // nothing without a holder, a box or a parameter.
    void update_text(double val);
};

}  // namespace mppi
