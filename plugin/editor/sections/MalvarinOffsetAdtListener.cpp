/*
 * Translates the knob's normalized value into a whole octave through the parameter class's static
 * conversion, so no parameter object is needed.
 */
#include "editor/sections/MalvarinOffsetAdtListener.h"

#include "editor/sections/GuiKeyboardInterface.h"

#include "basic/fnc.h"
#include "mppi/malv/param/ParamMKbdOffset.h"

double MalvarinOffsetAdtListener::change_num_val(double val, int)
{
    if (_kbd_ptr == nullptr) { return val; }
    _kbd_ptr->set_malvarin_offset(basic::round_int(mppi::ParamMKbdOffset::conv_n_to_d(float(val))));
    return val;
}
