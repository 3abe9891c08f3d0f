/*
 * Sizes the delay line and computes the tap weights that the per-sample code in the header reads.
 * update_buffer() derives the capacity from _min_freq, and update_interpolator() holds _freq at or
 * above that limit, so after lowering _min_freq the buffer must be updated first. Retuning keeps
 * the line's content, whereas resizing clears it.
 */
#include "dsp/filter/FilterComb.h"

#include "dsp/delay/InterpFirMakerLagrange4.h"
#include "dsp/filter/FilterBypass.h"

#include <cmath>

namespace dsp
{

template <class IM, class F1, class F2, class A>
FilterComb<IM, F1, F2, A>::FilterComb(const A& alloc) : _dly(alloc)
{
    update_buffer();
    update_interpolator();
}

template <class IM, class F1, class F2, class A> void FilterComb<IM, F1, F2, A>::update_buffer()
{
    if (!(_min_freq >= MIN_FREQ_FLOOR)) { _min_freq = MIN_FREQ_FLOOR; }
    // The longest integer delay is ceil(_sample_freq / _min_freq) + 1, because _per includes an
    // extra sample. At 44100 Hz and 50 Hz that is 883, and the capacity is 884.
    const int max_dly   = 2 + int(std::ceil(_sample_freq / _min_freq));
    _dly._max_delay     = float(max_dly);
    _dly._max_delay_int = max_dly;
    _dly.update_buffer_size();
    clear_buffers();
}

template <class IM, class F1, class F2, class A>
int FilterComb<IM, F1, F2, A>::compute_interpolator(float h_arr[NBR_TAPS], float per) noexcept
{
    const float d_flt = std::ceil(per);
    // The fraction, from 0 to below 1, shortens the delay from tap 1 towards tap 2. For 440 Hz at
    // 44100 Hz, per is 101.227: the integer delay is 102, the fraction 0.773, and the effective
    // delay 102 - 1 - 0.773 = 100.227.
    IM::make_interpolator(h_arr, d_flt - per);
    return int(d_flt);
}

template <class IM, class F1, class F2, class A>
void FilterComb<IM, F1, F2, A>::update_interpolator()
{
    if (!(_min_freq >= MIN_FREQ_FLOOR)) { _min_freq = MIN_FREQ_FLOOR; }
    // Written as a negated >= because comparisons with NaN are false; a plain < would let NaN
    // through.
    if (!(_freq >= _min_freq)) { _freq = _min_freq; }
    _per            = _sample_freq / _freq + 1;
    _delay_int      = compute_interpolator(_h_arr, _per);
    _dly._delay_int = _delay_int;
    update_feedback();
}

template <class IM, class F1, class F2, class A>
void FilterComb<IM, F1, F2, A>::update_feedback() noexcept
{
    // Folding the feedback into the weights saves a multiplication per sample, but _fb_arr goes
    // stale when _feedback or _h_arr changes without this call.
    for (int i = 0; i < NBR_TAPS; ++i) { _fb_arr[i] = _h_arr[i] * _feedback; }
}

template <class IM, class F1, class F2, class A>
void FilterComb<IM, F1, F2, A>::clear_buffers() noexcept
{
    _dly.clear_buffer();
    _dly.copy_guard();
    _dly._pos_w = 0;
    _filter_1.clear_buffers();
    _filter_2.clear_buffers();
}

template class FilterComb<InterpFirMakerLagrange4<float>, FilterBypass, FilterBypass,
                          std::allocator<float>>;

}  // namespace dsp
