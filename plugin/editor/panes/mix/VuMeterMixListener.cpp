/*
 * Turns the RMS level of one mix input into a meter position; _input stays -1 until
 * set_index_mix_input, so an unassigned meter returns early.
 */
#include "editor/panes/mix/VuMeterMixListener.h"

#include "engine/ZDMalvarinDsp.h"
#include "engine/fx/MixStage.h"

void VuMeterMixListener::refresh_val()
{
    const ZDMalvarinDsp* dsp_ptr = use_dsp();
    if (dsp_ptr == nullptr || _input < 0 || _input >= MixStage::NBR_SRC) { return; }
    const MixStage* mix_ptr = dsp_ptr->use_mix_stage();
    if (mix_ptr == nullptr) { return; }
    send_pos(conv_level_to_pos(mix_ptr->get_rms_val_input(_input)));
}
