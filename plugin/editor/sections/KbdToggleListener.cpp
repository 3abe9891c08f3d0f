/*
 * Sets the keyboard panel's toggle mode from the switch, on from 0.5 upward.
 */
#include "editor/sections/KbdToggleListener.h"

#include "editor/sections/GuiKeyboardInterface.h"

double KbdToggleListener::change_num_val_user(double val, int)
{
    _kbd.set_toggle_mode(val >= 0.5);
    return val;
}
