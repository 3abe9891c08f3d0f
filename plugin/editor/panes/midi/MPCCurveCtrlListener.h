#pragma once

#include "mppi/gui/listen/MCListenerBase.h"

// The curve spin of one MIDI-control group: every change of the slot's curve parameter shows its
// curve, one of the 26 layers of the slot's picture-layer display. The user's moves of the spin
// reach the parameter through the base's user change. GUI thread only.
class MPCCurveCtrlListener : public mppi::MCListenerBase
{
public:
    static constexpr int NBR_CURVES = 26;

    double change_num_val(double val, int priority) override;
    // Layer n fully visible, the others hidden; none visible for n outside 0 to 25.
    void update_pic_array(int curve);
};
