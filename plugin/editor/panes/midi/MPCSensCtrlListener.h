#pragma once

#include "mppi/gui/listen/MCListenerBase.h"

// The sensitivity fader of one MIDI-control group: every change of the slot's sensitivity
// parameter is printed into the slot's display, when it is a text box. The user's moves of the
// fader reach the parameter through the base's user change; typed values through the display's
// own listener. GUI thread only.
class MPCSensCtrlListener : public mppi::MCListenerBase
{
public:
    double change_num_val(double val, int priority) override;
    void   update_text(double val);
};
