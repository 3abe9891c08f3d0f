#pragma once

#include "mppi/gui/listen/MCListenerBase.h"

namespace mppi
{

// Listener of a MIDI-control slot's display text box: a validated text moves the slot's control.
class MCParamTbListener : public MCListenerBase
{
public:
    void send_custom_event(long event, void* data_ptr) override;
};

}  // namespace mppi
