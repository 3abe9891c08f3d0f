#pragma once

#include "pengui/ctrl/DefaultEventListener.h"

namespace mppi
{

class MidiGuiKbdMgrInterface;

// Picks the bend range from a three-position selector: below 0.25 the first entry, from 0.75 on
// the last. GUI thread only.
class ListenerPitchBendRange : public pengui::DefaultEventListener
{
public:
    static const float _value_arr[3];  // semitones

    explicit ListenerPitchBendRange(MidiGuiKbdMgrInterface& mgr) : _mgr(mgr) {}

    double change_num_val_user(double val, int priority) override;

private:
    MidiGuiKbdMgrInterface& _mgr;
};

}  // namespace mppi
