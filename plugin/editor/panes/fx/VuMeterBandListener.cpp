/*
 * Reads one band's level on each refresh, converts it to a meter position and sends it on.
 */
#include "editor/panes/fx/VuMeterBandListener.h"

#include "engine/ZDMalvarinDsp.h"
#include "engine/fx/Effect.h"

void VuMeterBandListener::refresh_val()
{
    ZDMalvarinDsp* dsp_ptr = use_dsp();
    if (dsp_ptr == nullptr || _band < 0 || _band >= Effect::NBR_BANDS) { return; }
    Effect* effect_ptr = dsp_ptr->use_effect();
    if (effect_ptr == nullptr) { return; }
    const BandStage& band  = effect_ptr->use_band(_band);
    // Type 0 reads the input; any other value, the initial -1 included, reads the output.
    const float      level = (_type == 0) ? band.get_rms_val_input() : band.get_rms_val_output();
    send_pos(conv_level_to_pos(level));
}
