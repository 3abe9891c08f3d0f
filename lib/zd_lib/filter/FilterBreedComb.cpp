/*
 * Plays a signal through a tuned feedback delay line, with a gain ahead of it and a high-pass
 * behind. The cutoff, resonance, aux and polarity setters store values, and do_update_filter
 * derives the tuning, signed feedback and gain from them. do_process_block moves the line to these
 * targets, using the _prev_ fields to see whether a glide is needed. Emptying the line also resets
 * the gain ramp to zero.
 */
#include "zd_lib/filter/FilterBreedComb.h"

#include "basic/fnc.h"
#include "dsp/mix/BasicMixing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zd_lib
{

FilterBreedComb::FilterBreedComb()
{
    // The lowest frequency is set before update_buffer because the line is sized by it, and the
    // tuning is raised to it before the interpolator is computed.
    _comb._min_freq    = MIN_FREQ;
    _comb._freq        = std::max(_comb._freq, MIN_FREQ);
    _comb._sample_freq = 44100.f;
    _comb.update_buffer();
    _comb.update_interpolator();
    _post_filter._type        = dsp::Filter2p::Type_HIGH_PASS;
    _post_filter._f0          = 10.f;
    _post_filter._val_1       = 0.75f;
    _post_filter._sample_freq = _sample_freq;
    _post_filter.update_eq();
    do_update_filter();
    do_clear_buffers();
}

void FilterBreedComb::set_polarity(Polarity polarity) noexcept
{
    _polarity    = polarity;
    _update_flag = true;
}

void FilterBreedComb::do_set_sample_freq(float fs)
{
    _sample_freq       = fs;
    _comb._sample_freq = fs;
    // Resizing reallocates only when the line length changes, which a new rate may need.
    _comb.update_buffer();
    // The tuning is put back within the range that the new rate allows, the same one
    // do_update_filter uses, before the interpolator follows it.
    _comb._freq = std::max(std::min(_comb._freq, fs * 0.25f), MIN_FREQ);
    _comb.update_interpolator();
    restart_line();
    _post_filter._sample_freq = fs;
    _post_filter.update_eq();
    _update_flag = true;
}

void FilterBreedComb::do_set_freq(float freq) noexcept
{
    _freq        = freq;
    _update_flag = true;
}

void FilterBreedComb::do_set_reso(float reso) noexcept
{
    _reso        = reso;
    _update_flag = true;
}

void FilterBreedComb::do_set_aux(float aux) noexcept
{
    _aux         = aux;
    _update_flag = true;
}

void FilterBreedComb::do_update_filter() noexcept
{
    _update_flag = false;

    // With negative feedback the first peak lies at half the tuning, so doubling keeps the pitch.
    // The line holds delays down to MIN_FREQ only; below it the reads would wrap.
    const bool  neg_flag = (_polarity == Polarity_NEGATIVE);
    const float f        = neg_flag ? 2 * _freq : _freq;
    const float hi       = _sample_freq * 0.25f;
    // At 44100 Hz the ceiling is 11025 Hz, so a negative comb at 8000 Hz asks for 16000 and gets
    // 11025. A NaN cutoff fails the comparison and also ends at the ceiling.
    _comb_freq           = (f < hi) ? f : hi;
    if (!(_comb_freq >= MIN_FREQ)) { _comb_freq = MIN_FREQ; }

    // The exponent keeps the decay per second independent of the pitch: after one second an echo
    // has passed through x^160.
    const float x  = std::sin(_reso * std::numbers::pi_v<float> / 2);
    float       fb = (x > 0) ? std::pow(x, 160.f / _comb_freq) : x;
    // Full resonance would give a feedback of 1 and an endless echo. The cap also keeps the square
    // root below above zero.
    if (std::isnan(fb) || fb > 0.999f) { fb = 0.999f; }

    // h offsets the power that the feedback adds to a noise-like signal, and aux blends from it to
    // unity: with fb 0.6, h is 0.8, and the gain is 0.8 at aux 0, 0.9 at 0.5 and 1 at 1.
    const float h = std::sqrt(1 - fb * fb);
    _gain         = h + (1 - h) * _aux;
    _feedback     = neg_flag ? -fb : fb;
}

void FilterBreedComb::do_get_aux_label(char txt_ptr[], long len) const noexcept
{
    basic::strncpy_0(txt_ptr, "Fatness", len);
}

void FilterBreedComb::do_process_block(float dst_ptr[], const float src_ptr[],
                                       long nbr_spl) noexcept
{
    dsp::BasicMixing::copy_1_1_vlrauto(dst_ptr, src_ptr, nbr_spl, _prev_gain, _gain);
    _prev_gain = _gain;

    if (_feedback == _prev_feedback && _comb_freq == _prev_comb_freq)
    {
        for (long i = 0; i < nbr_spl; ++i) { dst_ptr[i] = _comb.process_sample(dst_ptr[i]); }
    }
    else
    {
        const float per_end  = _sample_freq / _comb_freq + 1;
        // The glide starts from the values held by the comb itself, so it continues where the last
        // interpolator update left the line.
        const float per_beg  = _comb._per;
        const float fb_beg   = _comb._feedback;
        const float per_step = (per_end - per_beg) / float(nbr_spl);
        const float fb_step  = (_feedback - fb_beg) / float(nbr_spl);
        float       h_arr[Comb::NBR_TAPS];
        float       c_arr[Comb::NBR_TAPS];
        for (long i = 0; i < nbr_spl; ++i)
        {
            const float per       = per_beg + float(i) * per_step;
            const float fb        = fb_beg + float(i) * fb_step;
            // The fractional delay moves with each sample, so the taps are recomputed every time
            // and scaled by the feedback of that moment.
            const int   delay_int = Comb::compute_interpolator(h_arr, per);
            for (int k = 0; k < Comb::NBR_TAPS; ++k) { c_arr[k] = fb * h_arr[k]; }
            dst_ptr[i] = _comb.process_sample(dst_ptr[i], c_arr, delay_int);
        }
        // The loop stops one step short of the target: from 100 to 164 over 64 samples the last
        // period is 163. Storing the exact targets here completes the move and lets the next block
        // take the constant path.
        _comb._freq     = _comb_freq;
        _comb._feedback = _feedback;
        _comb.update_interpolator();
        _prev_comb_freq = _comb_freq;
        _prev_feedback  = _feedback;
    }

    _post_filter.process_block(dst_ptr, nbr_spl);
}

void FilterBreedComb::do_clear_buffers() noexcept
{
    // With the line about to be emptied there is nothing to glide from, so the targets are taken
    // at once. Settings still waiting for do_update_filter are not included.
    _comb._freq     = _comb_freq;
    _comb._feedback = _feedback;
    _comb.update_interpolator();
    _prev_comb_freq = _comb_freq;
    _prev_feedback  = _feedback;
    restart_line();
    _post_filter.clear_buffers();
}

// A silent line restarts with a fade-in, so the first block after it cannot click.
void FilterBreedComb::restart_line() noexcept
{
    _comb.clear_buffers();
    _prev_gain = 0.f;
}

}  // namespace zd_lib
