#pragma once

#include "pengui/ctrl/DefaultEventListener.h"

class GuiKeyboardInterface;
namespace mppi
{
class HPMgrInterface;
}

// Rides on the Malvarin mode knob and tells the keyboard panel the mode the knob now shows,
// whoever moved it. Unlinked (before init, after restore) it only passes the value on.
// Editor thread only.
class MalvarinModeAdtListener : public pengui::DefaultEventListener
{
public:
    void init(GuiKeyboardInterface& kbd, mppi::HPMgrInterface& hp_mgr) noexcept;
    void restore() noexcept;

    double change_num_val(double val, int priority) override;

private:
    GuiKeyboardInterface* _kbd_ptr    = nullptr;  // not owned
    mppi::HPMgrInterface* _hp_mgr_ptr = nullptr;  // not owned
};
