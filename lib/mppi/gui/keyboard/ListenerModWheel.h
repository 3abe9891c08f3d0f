#pragma once

#include "pengui/ctrl/DefaultEventListener.h"

namespace mppi
{

class MidiGuiKeyboardMgr;

// Sends the mod wheel's user moves as controllers 1 and 33. GUI thread only.
class ListenerModWheel : public pengui::DefaultEventListener
{
public:
    explicit ListenerModWheel(MidiGuiKeyboardMgr& mgr) : _mgr(mgr) {}

    double change_num_val_user(double val, int priority) override;

private:
    MidiGuiKeyboardMgr& _mgr;
};

}  // namespace mppi
