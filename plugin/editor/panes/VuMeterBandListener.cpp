/*
 * On each custom event, reads the RMS level of one band, turns it into a decibel position and
 * sends it to the meter if it moved enough.
 */
#include "editor/panes/VuMeterBandListener.h"

#include "engine/ZDMalvarinDsp.h"
#include "engine/fx/Effect.h"
#include "pengui/ctrl/ControlInterface.h"

#include <algorithm>
#include <cmath>

void VuMeterBandListener::set_precision(float p) noexcept
{
    _precision = (p > 0) ? double(1.0f / p) : 1e-9;
}

double VuMeterBandListener::conv_level_to_pos(float level) noexcept
{
    // The floor keeps log10 away from zero: silence gives -120 dB, clamped to position 0, while
    // level 1 gives 0 dB and 45 / 50 = 0.9.
    const double db = 20 * std::log10(std::max(double(level), 1e-6));
    return std::clamp((db - MIN_DB) / RANGE_DB, 0.0, 1.0);
}

void VuMeterBandListener::refresh_val()
{
    if (_dsp_ptr == nullptr || _band < 0 || _band >= Effect::NBR_BANDS) { return; }
    Effect* effect_ptr = _dsp_ptr->use_effect();
    if (effect_ptr == nullptr) { return; }
    const BandStage& band  = effect_ptr->use_band(_band);
    // Any type but 0, the initial -1 included, reads the output.
    const float      level = (_type == 0) ? band.get_rms_val_input() : band.get_rms_val_output();
    send_pos(conv_level_to_pos(level));
}

void VuMeterBandListener::send_pos(double pos)
{
    if (std::fabs(pos - _last_pos) <= _precision || !has_ci()) { return; }
    use_ci().set_val_user(pos, FLAG_INDICATOR);
    _last_pos = pos;
}

void VuMeterBandListener::send_custom_event(long, void*) { refresh_val(); }
