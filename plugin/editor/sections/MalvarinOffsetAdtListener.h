#pragma once

#include "pengui/ctrl/DefaultEventListener.h"

class GuiKeyboardInterface;

// Rides on the Malvarin key-offset knob and tells the keyboard panel the zone's octave the knob
// now shows (-1: no zone). Unlinked (before init, after restore) it only passes the value on.
// Editor thread only.
class MalvarinOffsetAdtListener : public pengui::DefaultEventListener
{
public:
    void init(GuiKeyboardInterface& kbd) noexcept { _kbd_ptr = &kbd; }
    void restore() noexcept { _kbd_ptr = nullptr; }

    double change_num_val(double val, int priority) override;

private:
    GuiKeyboardInterface* _kbd_ptr = nullptr;  // not owned
};
