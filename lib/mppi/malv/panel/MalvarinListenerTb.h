#pragma once

#include "mppi/malv/panel/MalvarinListenerBase.h"

namespace mppi
{

// The listener of a Malvarin value text box: a validated text moves the knob (the knob's own
// listeners then write the parameter and reprint the box); a text the parameter cannot read,
// or reads as a value that is not finite, is replaced by the current value's text.
// Editor thread only.
class MalvarinListenerTb : public MalvarinListenerBase
{
public:
    static constexpr long TXT_LEN       = 128;
    static constexpr int  USER_PRIORITY = 200;

    // Only the end of an edit (the text box's event 2) counts.
    void send_custom_event(long event, void* data_ptr) override;
};

}  // namespace mppi
