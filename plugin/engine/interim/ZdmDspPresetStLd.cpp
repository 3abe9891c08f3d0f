/*
 * Copies parameter values between the DSP object and a program, coping with either side holding
 * fewer than the fixed parameter count.
 */
#include "engine/interim/ZdmDspPresetStLd.h"

#include "mppi/core/DspInterface.h"
#include "mppi/core/ProgramSlot.h"
#include "mppi/param/NormalizedParamInterface.h"

#include <algorithm>
#include <cmath>

void ZdmDspPresetStLd::get_program(mppi::ProgramSlot& prog) const
{
    const int nbr = std::min(NBR_PARAM, _dsp.get_nbr_param());
    prog.set_nbr_param(NBR_PARAM);
    for (int i = 0; i < NBR_PARAM; ++i)
    {
        // Slots beyond the registered parameters are filled with 0, so the program has its full
        // length.
        prog[i] = (i < nbr) ? _dsp.get_param_ref(i).get_val() : 0.f;
    }
    prog.set_extra_byte_size(0);
    prog.set_extra_byte_size(EXTRA_BYTE_SIZE);
}

void ZdmDspPresetStLd::set_program(const mppi::ProgramSlot& prog)
{
    const int nbr = std::min({NBR_PARAM, _dsp.get_nbr_param(), prog.get_nbr_param()});
    for (int i = 0; i < nbr; ++i)
    {
        mppi::NormalizedParamInterface& param = _dsp.get_param_ref(i);
        float                           val   = prog[i];
        // Must come before the clamp, which would let NaN through and turn infinity into 1 instead
        // of the default.
        if (!std::isfinite(val)) { val = param.get_default_val(); }
        val             = std::clamp(val, 0.f, 1.f);
        const float cur = param.get_val();
        if (val != cur || std::isnan(cur)) { param.set_val(val); }
    }
}
