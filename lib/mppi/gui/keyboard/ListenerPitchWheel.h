#pragma once

#include "pengui/ctrl/DefaultEventListener.h"

namespace mppi
{

class MidiGuiKbdMgrInterface;

// Sends the pitch wheel's user moves (0..1, centre 0.5) as bend positions -1..1. GUI thread only.
class ListenerPitchWheel : public pengui::DefaultEventListener
{
public:
    explicit ListenerPitchWheel(MidiGuiKbdMgrInterface& mgr) : _mgr(mgr) {}

    double change_num_val_user(double val, int priority) override;

private:
    MidiGuiKbdMgrInterface& _mgr;
};

}  // namespace mppi
