/*
 * Takes sixteen modulated gains, turns them into a matrix and applies it to the buses block by
 * block. Call process_block_pre first: it ticks the gains, starts a ramp if a change is waiting
 * and settles whether the subs are needed. process_block then meters the sources, mixes with
 * ramped or constant gains and advances the ramp. Three matrices describe a ramp: its start, its
 * target and the step per sample. The buffer pointers are fetched once in init, so init has to run
 * before any processing.
 */
#include "engine/fx/MixStage.h"

#include "basic/SharedPtr.h"
#include "engine/CpuOpt.h"
#include "engine/fx/ParamMatrixMixGain.h"
#include "mppi/core/iface/PluginInternal.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float METER_RELEASE  = 250.f;    // ms
constexpr float SUB_ACTIVE_MIN = 0.0001f;  // summed gain below which the subs count as off
constexpr float DEFAULT_GAIN   = 0.25f;    // diagonal: about -12 dB

}  // namespace

MixStage::MixStage(mppi::PluginInternal& registry, AudioBus& bus) : _registry(registry), _bus(bus)
{
}

int MixStage::init(mppi::ModChannel& mod_chn)
{
    for (int src = 0; src < NBR_SRC; ++src)
    {
        for (int dst = 0; dst < NBR_DST; ++dst)
        {
            auto*                                            param_ptr = new ParamMatrixMixGain;
            basic::SharedPtr<mppi::NormalizedParamInterface> param_sptr(param_ptr);
            param_ptr->init(get_default_vol(src, dst), 0, src, dst);
            GainParam& wrapper = use_gain_param(src, dst);
            // The wrapper's init also registers it for tempo changes.
            wrapper.init(param_sptr, _registry, 100, mod_chn);
            // A write to any of the sixteen gains raises the same flag, so one test in
            // update_params covers the whole matrix.
            wrapper.set_notified(&_change_flag);
        }
        _meter_arr[size_t(src)].set_analysis_time(METER_RELEASE);
    }
    for (int k = 0; k < NBR_SRC; ++k)
    {
        _src_ptr_arr[size_t(k)] = _bus[size_t(SRC_BUS_0 + k)].data();
        _dst_ptr_arr[size_t(k)] = _bus[size_t(DST_BUS_0 + k)].data();
    }
    return 0;
}

void MixStage::set_sample_freq(float fs)
{
    clear_buffers();
    for (int src = 0; src < NBR_SRC; ++src)
    {
        for (int dst = 0; dst < NBR_DST; ++dst) { use_gain_param(src, dst).set_sample_freq(fs); }
        _meter_arr[size_t(src)].set_sample_freq(fs);
    }
}

void MixStage::clear_buffers()
{
    for (int src = 0; src < NBR_SRC; ++src)
    {
        for (int dst = 0; dst < NBR_DST; ++dst) { use_gain_param(src, dst).clear_buffers(); }
        _meter_arr[size_t(src)].clear_buffers();
    }
    _ramp_pos  = 0;
    _ramp_flag = false;
    // The forced update raises the ramp flag again, so after a clear the gains ramp from the last
    // target to the present parameter values; land is the call that jumps.
    update_params(true);
}

void MixStage::land() noexcept
{
    // This starts a ramp, which the lines below cancel by making its start equal to its target; in
    // the other order the ramp would survive.
    update_params(true);
    for (size_t src = 0; src < NBR_SRC; ++src)
    {
        for (size_t dst = 0; dst < NBR_DST; ++dst)
        {
            _prev_mat[src][dst] = _cur_mat[src][dst];
            _step_mat[src][dst] = 0.f;
        }
    }
    _pending_sub_chg = 0.f;
    _ramp_pos        = 0;
    _ramp_flag       = false;
    _sub_in_use_flag = check_sub_activity();
}

void MixStage::set_default_state()
{
    clear_buffers();
    for (int src = 0; src < NBR_SRC; ++src)
    {
        for (int dst = 0; dst < NBR_DST; ++dst)
        {
            use_gain_param(src, dst).set_default_state(get_default_vol(src, dst));
        }
    }
}

void MixStage::update_time()
{
    for (GainParam& p : _param_arr) { p.update_time(); }
    update_params(true);
}

// Returns positions, not gains: 0.25 gives ln(25.75) / ln(100), about 0.705, and 0 gives exactly
// 0.
double MixStage::get_default_vol(int src, int dst) noexcept
{
    return (src == dst) ? conv_gain_to_pos(DEFAULT_GAIN) : conv_gain_to_pos(0);
}

double MixStage::conv_pos_to_gain(float pos) noexcept
{
    return ParamMatrixMixGain::conv_pos_to_gain(pos);
}

double MixStage::conv_gain_to_pos(double gain) noexcept
{
    return ParamMatrixMixGain::conv_gain_to_pos(gain);
}

void MixStage::tick(int nbr_spl) noexcept
{
    for (GainParam& p : _param_arr) { p.tick(nbr_spl); }
}

void MixStage::process_block_pre(long nbr_spl) noexcept
{
    // The tick comes first so that update_params reads values modulated for this block. A change
    // made during a ramp leaves the flag raised and is picked up by the first call after the ramp
    // ends.
    tick(int(nbr_spl));
    if (!_ramp_flag) { update_params(false); }
    // During a ramp the pending change counts, so a sub turned up is computed from this block
    // on and a sub turned down keeps sounding until its ramp reaches 0.
    if (_ramp_flag) { _sub_in_use_flag = check_sub_activity(); }
}

void MixStage::update_params(bool force_flag) noexcept
{
    if (!_change_flag() && !force_flag) { return; }
    // Reset before reading, so a write landing now raises it for the next ramp.
    _change_flag.reset();
    // The last target becomes the start of the new ramp, which is free of a jump only once the
    // last ramp has ended; process_block_pre waits for that.
    save_params();
    for (int src = 0; src < NBR_SRC; ++src)
    {
        for (int dst = 0; dst < NBR_DST; ++dst)
        {
            const float pos                    = float(use_gain_param(src, dst).get_mod_val());
            _cur_mat[size_t(src)][size_t(dst)] = conv_pos_to_gain(pos);
        }
    }
    compute_params_steps();
    init_morphing();
}

void MixStage::compute_params_steps() noexcept
{
    float sub_chg = 0.f;
    for (size_t src = 0; src < NBR_SRC; ++src)
    {
        for (size_t dst = 0; dst < NBR_DST; ++dst)
        {
            const float diff    = float(_cur_mat[src][dst]) - float(_prev_mat[src][dst]);
            // From 0 to 0.25 the step is 0.00390625 per sample. A falling gain has a negative
            // step, hence the absolute value below: without it, one sub gain going down could
            // cancel another going up.
            const float step    = diff * (1.f / RAMP_LEN);
            _step_mat[src][dst] = step;
            if (src >= 2) { sub_chg += std::fabs(step); }
        }
    }
    _pending_sub_chg = float(RAMP_LEN) * sub_chg;
}

bool MixStage::check_sub_activity() const noexcept
{
    float sum = 0.f;
    for (size_t src = 2; src < NBR_SRC; ++src)
    {
        for (size_t dst = 0; dst < NBR_DST; ++dst) { sum += float(_cur_mat[src][dst]); }
    }
    // With a single sub gain going from 0.5 to 0, the targets sum to 0 but the pending 0.5 keeps
    // the subs on.
    if (_ramp_flag) { sum += _pending_sub_chg; }
    return sum >= SUB_ACTIVE_MIN;
}

void MixStage::process_block(long nbr_spl) noexcept
{
    if (nbr_spl < 1) { return; }  // an empty block would still get the offsets
    process_detection(nbr_spl);

    if (_ramp_flag)
    {
        // In blocks of 48 the ramp first takes 48 steps, then the remaining 16, so the second
        // block goes from 48/64 of the way to the full target.
        const long len = std::min(long(RAMP_LEN - _ramp_pos), nbr_spl);
        process_block_vv(nbr_spl, len);
        _ramp_pos += int(len);
        if (_ramp_pos >= RAMP_LEN)
        {
            // Cleared before the check, which would otherwise still count the pending change and
            // keep the subs on.
            _ramp_flag       = false;
            _sub_in_use_flag = check_sub_activity();
        }
    }
    else { process_block_cv(nbr_spl); }

    // Keeps silent band inputs out of the denormal range; the net offset is 3e-10 at worst.
    const long q = nbr_spl / 4;
    for (float* dst_ptr : _dst_ptr_arr)
    {
        // Below four samples q is 0, so all four offsets fall on sample 0 and add up to 3e-10.
        dst_ptr[0] += 7e-10f;
        dst_ptr[q] -= 2e-10f;
        dst_ptr[2 * q] += 1e-10f;
        dst_ptr[3 * q] -= 3e-10f;
    }
}

void MixStage::process_detection(long nbr_spl) noexcept
{
    for (int k = 0; k < NBR_SRC; ++k)
    {
        _meter_arr[size_t(k)].process(_src_ptr_arr[size_t(k)], int(nbr_spl));
    }
}

void MixStage::process_block_cv(long nbr_spl) noexcept
{
    float g[4][4];
    for (size_t src = 0; src < NBR_SRC; ++src)
    {
        for (size_t dst = 0; dst < NBR_DST; ++dst) { g[src][dst] = float(_cur_mat[src][dst]); }
    }
    mix_matrix(nbr_spl, g, g, false);
}

void MixStage::process_block_vv(long nbr_spl, long ramp_len) noexcept
{
    const float p = float(_ramp_pos);
    const float e = float(_ramp_pos + ramp_len);
    float       beg[4][4];
    float       end[4][4];
    for (size_t src = 0; src < NBR_SRC; ++src)
    {
        for (size_t dst = 0; dst < NBR_DST; ++dst)
        {
            const float prev = float(_prev_mat[src][dst]);
            const float step = float(_step_mat[src][dst]);
            // Computed from the ramp's start each time, not accumulated, so rounding does not
            // build up over the blocks. For 0 to 0.25 at position 48 this gives 0.1875.
            beg[src][dst]    = prev + step * p;
            end[src][dst]    = prev + step * e;
        }
    }
    mix_matrix(nbr_spl, beg, end, true);
}

void MixStage::mix_matrix(long nbr_spl, const float beg[4][4], const float end[4][4],
                          bool ramp_flag) noexcept
{
    const auto lvl = [](const float m[4][4], int s, int d) {
        return dsp::StereoLevel{m[s][d], m[s][d + 1], m[s + 1][d], m[s + 1][d + 1]};
    };

    for (int pass = 0; pass < 4; ++pass)
    {
        const int s = (pass >> 1) * 2;  // source pair 0-1, then 2-3
        const int d = (pass & 1) * 2;   // band pair 0-1, then 2-3
        // Leaving the loop is enough because the sub passes come last. The first two passes copy
        // and so replace the old band content; the later ones add to it, so this order must stay.
        if (s == 2 && !_sub_in_use_flag) { break; }
        float*                 d1 = _dst_ptr_arr[size_t(d)];
        float*                 d2 = _dst_ptr_arr[size_t(d + 1)];
        const float*           s1 = _src_ptr_arr[size_t(s)];
        const float*           s2 = _src_ptr_arr[size_t(s + 1)];
        const dsp::StereoLevel b  = lvl(beg, s, d);
        if (ramp_flag)
        {
            const dsp::StereoLevel e = lvl(end, s, d);
            if (s == 0) { CpuOpt::copy_mat_2_2_vlrauto(d1, d2, s1, s2, nbr_spl, b, e); }
            else { CpuOpt::mix_mat_2_2_vlrauto(d1, d2, s1, s2, nbr_spl, b, e); }
        }
        else if (s == 0) { CpuOpt::copy_mat_2_2_v(d1, d2, s1, s2, nbr_spl, b); }
        else { CpuOpt::mix_mat_2_2_v(d1, d2, s1, s2, nbr_spl, b); }
    }
}

void MixStage::activate_rms_detection(bool active_flag) noexcept
{
    for (VuRmsDetector& m : _meter_arr) { m.activate_rms_detection(active_flag); }
}

bool MixStage::is_rms_detection_active() const noexcept { return _meter_arr[0].is_active(); }

float MixStage::get_rms_val_input(int src) const noexcept
{
    if (src < 0 || src >= NBR_SRC) { return 0.f; }
    return _meter_arr[size_t(src)].get_level();
}
