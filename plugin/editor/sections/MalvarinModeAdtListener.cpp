/*
 * Translates the knob's normalized value into a mode number on the MALV_MODE parameter's own scale
 * and hands it to the keyboard panel.
 */
#include "editor/sections/MalvarinModeAdtListener.h"

#include "editor/sections/GuiKeyboardInterface.h"

#include "basic/fnc.h"
#include "mppi/hp/HPLayout.h"
#include "mppi/hp/HPMgrInterface.h"
#include "mppi/param/NormalizedParamInterface.h"

void MalvarinModeAdtListener::init(GuiKeyboardInterface& kbd, mppi::HPMgrInterface& hp_mgr) noexcept
{
    _kbd_ptr    = &kbd;
    _hp_mgr_ptr = &hp_mgr;
}

void MalvarinModeAdtListener::restore() noexcept
{
    _kbd_ptr    = nullptr;
    _hp_mgr_ptr = nullptr;
}

double MalvarinModeAdtListener::change_num_val(double val, int)
{
    if (_kbd_ptr == nullptr || _hp_mgr_ptr == nullptr) { return val; }
    const mppi::NormalizedParamInterface& param = _hp_mgr_ptr->use_param_ref(mppi::hp::MALV_MODE);
    // Denormalizing works in floating point, so the result is rounded: 1.9999 has to select mode
    // 2, not 1.
    _kbd_ptr->set_malvarin_mode(basic::round_int(param.denormalize_val(float(val))));
    return val;
}
