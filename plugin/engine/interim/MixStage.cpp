/*
 * Holds a 4 by 4 matrix of modulated gain parameters and tracks their current and previous linear
 * values. update_params takes the new gains and raises the ramp flag, check_sub_activity reads
 * both sets, and process_block ends the ramp, so they should run in that order within a sub-block.
 */
#include "engine/interim/MixStage.h"

#include "engine/fx/ParamMatrixMixGain.h"
#include "mppi/core/PluginInternal.h"

MixStage::MixStage(mppi::PluginInternal& registry, AudioBus& bus) : _registry(registry), _bus(bus)
{
}

int MixStage::init(mppi::ModChannel& trigger)
{
    for (int r = 0; r < NBR_ROWS; ++r)
    {
        for (int c = 0; c < NBR_COLS; ++c)
        {
            auto* p = new ParamMatrixMixGain;
            p->init(ParamMatrixMixGain::conv_gain_to_pos(get_default_gain(r, c)), 0, r, c);
            // Gains are stored row by row: row 2, column 1 lands at index 9.
            _gain_arr[size_t(r * NBR_COLS + c)].init(
                basic::SharedPtr<mppi::NormalizedParamInterface>(p), _registry,
                FullZdmParamBase::SUB_NBR_OFFSET, trigger);
        }
    }
    return 0;
}

void MixStage::set_default_state()
{
    for (int r = 0; r < NBR_ROWS; ++r)
    {
        for (int c = 0; c < NBR_COLS; ++c)
        {
            _gain_arr[size_t(r * NBR_COLS + c)].set_default_state(
                ParamMatrixMixGain::conv_gain_to_pos(get_default_gain(r, c)));
        }
    }
    update_params(true);
}

void MixStage::set_sample_freq(float fs)
{
    for (GainParam& g : _gain_arr) { g.set_sample_freq(fs); }
}

void MixStage::clear_buffers()
{
    for (GainParam& g : _gain_arr) { g.clear_buffers(); }
}

void MixStage::update_params(bool force_flag) noexcept
{
    bool changed_flag = force_flag;
    for (size_t i = 0; i < _gain_arr.size(); ++i)
    {
        const double g = ParamMatrixMixGain::conv_pos_to_gain(_gain_arr[i].get_mod_val());
        // Exact comparison, so even the smallest move of one gain starts a ramp for the whole
        // matrix.
        changed_flag |= (g != _cur_gain_arr[i]);
        _prev_gain_arr[i] = _cur_gain_arr[i];
        _cur_gain_arr[i]  = g;
    }
    _ramp_flag = changed_flag;
}

bool MixStage::check_sub_activity() const noexcept
{
    double sum = 0;
    // Starts at index 8, the first gain of row 2. During a ramp the previous gains count too, so a
    // sub input fading to zero stays active until the ramp ends.
    for (size_t i = 2 * NBR_COLS; i < _gain_arr.size(); ++i)
    {
        sum += _cur_gain_arr[i];
        if (_ramp_flag) { sum += _prev_gain_arr[i]; }
    }
    return sum >= SUB_ACTIVITY_THR;
}

void MixStage::process_block(long /*nbr_spl*/) noexcept
{
    // A ramp lasts one sub-block here: the gains are not applied yet.
    _ramp_flag = false;
}
