#pragma once

#include "dsp/delay/DelayLineFracFir4Base.h"

#include <memory>

namespace dsp
{

// Feedback comb with a fractional delay: y = x + feedback * (delayed y), the delayed value read
// through the interpolator IM from four taps, then through the two feedback filter slots F1
// and F2. The effective delay is exactly _sample_freq / _freq samples, so the comb resonates at
// _freq and its multiples. Owners write _freq, _feedback, _sample_freq and _min_freq directly,
// then call the update concerned. _freq must stay below _sample_freq / 2 (so no tap reads the
// slot being written); the updates raise _min_freq to MIN_FREQ_FLOOR and _freq to _min_freq
// (NaN included), so that the delay is finite and fits the buffer.
template <class IM, class F1, class F2, class A = std::allocator<float>> class FilterComb
{
public:
    static constexpr int   NBR_TAPS       = 4;
    static constexpr float MIN_FREQ_FLOOR = 1.f;  // Hz: one second of delay at most

    explicit FilterComb(const A& alloc = A());

    void update_buffer();        // after _sample_freq or _min_freq changed; clears the line
    void update_interpolator();  // after _sample_freq or _freq changed
    void update_feedback() noexcept;
    void clear_buffers() noexcept;

    // Tap weights for a delay of per - 1 samples (per = fs / f + 1), as update_interpolator()
    // computes them; for owners that glide the delay sample by sample.
    static int compute_interpolator(float h_arr[NBR_TAPS], float per) noexcept;

    float process_sample(float x) noexcept { return process_sample(x, _fb_arr, _delay_int); }

    // One sample with explicit feedback weights and integer delay (gliding owners).
    float process_sample(float x, const float fb_arr[NBR_TAPS], int delay_int) noexcept
    {
        float* const buf_ptr = _dly.use_origin();
        const int    mask    = _dly.get_mask();
        const int    pos_w   = _dly._pos_w;
        float        fb      = 0.f;
        for (int i = 0; i < NBR_TAPS; ++i)
        {
            fb += fb_arr[i] * buf_ptr[(pos_w - delay_int + i) & mask];
        }
        fb             = _filter_2.process_sample(_filter_1.process_sample(fb));
        const float y  = x + fb;
        buf_ptr[pos_w] = y;
        _dly._pos_w    = (pos_w + 1) & mask;
        return y;
    }

    float _h_arr[NBR_TAPS]  = {0.f, 1.f, 0.f, 0.f};   // interpolator weights
    float _fb_arr[NBR_TAPS] = {0.f, 0.5f, 0.f, 0.f};  // weights times feedback
    DelayLineFracFir4Base<float, A> _dly;
    float                           _sample_freq = 44100.f;  // Hz
    float                           _freq        = 441.f;    // Hz, the comb's fundamental
    float                           _per         = 99.f;     // delay in samples plus one
    float                           _min_freq    = 50.f;     // Hz, sizes the buffer
    float                           _feedback    = 0.5f;
    int                             _delay_int   = 99;  // ceil(_per)
    F1                              _filter_1;
    F2                              _filter_2;
};

}  // namespace dsp
