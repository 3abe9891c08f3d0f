/*
 * Sends audio through one of two filter modules and turns a type change into a cross-fade between
 * them. set_type records a request; process_block then loads the type into the silent module,
 * fades towards it and swaps the two roles once the fade is complete, possibly several blocks
 * later. Parameters go to both modules, but coefficients are refreshed just for those that sound.
 * settle_type reaches the same end state without fading.
 */
#include "zd_lib/filter/DualFilterModule.h"

#include "zd_lib/filter/FilterModule.h"

#include "dsp/mix/BasicMixing.h"

#include <algorithm>

namespace zd_lib
{

template <class FM> void DualFilterModule<FM>::set_sample_freq(float fs)
{
    _module_arr[0].set_sample_freq(fs);
    _module_arr[1].set_sample_freq(fs);
    update_filter();
}

template <class FM> void DualFilterModule<FM>::set_freq(float freq) noexcept
{
    // The silent module gets the value too, so it is already current when a fade brings it in.
    _module_arr[0].set_freq(freq);
    _module_arr[1].set_freq(freq);
}

template <class FM> void DualFilterModule<FM>::set_reso(float reso) noexcept
{
    _module_arr[0].set_reso(reso);
    _module_arr[1].set_reso(reso);
}

template <class FM> void DualFilterModule<FM>::set_fatness(float fatness) noexcept
{
    _module_arr[0].set_fatness(fatness);
    _module_arr[1].set_fatness(fatness);
}

template <class FM> void DualFilterModule<FM>::set_type(FilterType type) noexcept
{
    // While fading from type A to type B, the type heard in the end is B: asking for A queues a
    // second change, asking for B cancels a queued one.
    const int heard = _xfade_flag ? _other : _cur;
    if (type != _module_arr[heard].get_type())
    {
        _requested_type      = type;
        _change_pending_flag = true;
    }
    // Back to the type heard in the end: a waiting request would fade away from it.
    else { _change_pending_flag = false; }
}

template <class FM> void DualFilterModule<FM>::update_filter() noexcept
{
    // An idle module can be skipped because process_block updates it just before its fade starts.
    _module_arr[_cur].update_filter();
    if (_xfade_flag) { _module_arr[_other].update_filter(); }
}

template <class FM> void DualFilterModule<FM>::clear_buffers() noexcept
{
    _module_arr[0].clear_buffers();
    _module_arr[1].clear_buffers();
}

template <class FM> void DualFilterModule<FM>::settle_type() noexcept
{
    // The running fade is finished first, so a waiting type is then loaded into the module that
    // the fade was leading to.
    if (_xfade_flag)
    {
        _xfade_flag = false;
        _xfade_pos  = XFADE_LEN;
        std::swap(_cur, _other);
    }
    if (_change_pending_flag)
    {
        FM& m = _module_arr[_cur];
        m.set_type(_requested_type);
        m.update_filter();
        m.clear_buffers();
        _change_pending_flag = false;
    }
}

template <class FM>
void DualFilterModule<FM>::process_block(float dst_ptr[], const float src_ptr[],
                                         long nbr_spl) noexcept
{
    if (nbr_spl <= 0) { return; }

    // A request made during a cross-fade waits for its end.
    if (_change_pending_flag && !_xfade_flag)
    {
        // The silent module may still hold the type and memory of its last turn, so it is set,
        // updated and cleared before it is heard.
        FM& other = _module_arr[_other];
        other.set_type(_requested_type);
        other.update_filter();
        other.clear_buffers();
        _xfade_pos           = 0;
        _xfade_flag          = true;
        _change_pending_flag = false;
    }

    long done = 0;
    if (_xfade_flag)
    {
        // A 200-sample block at position 0 fades over 128 samples and leaves 72 for the plain
        // path. A 64-sample block stops at position 64 and the next call goes on from there.
        done = std::min(nbr_spl, long(XFADE_LEN - _xfade_pos));
        process_block_xfade(dst_ptr, src_ptr, done);
        _xfade_pos += int(done);
        if (_xfade_pos >= XFADE_LEN)
        {
            _xfade_flag = false;
            // Swapping here lets the rest of this block run through the new module, and keeps
            // _other equal to 1 - _cur.
            std::swap(_cur, _other);
        }
    }

    if (nbr_spl - done >= 1)
    {
        _module_arr[_cur].process_block(dst_ptr + done, src_ptr + done, nbr_spl - done);
    }
}

// Both modules run on the same input: the old type keeps sounding while the new one starts from
// cleared memory. The weight goes from pos / 128 up to (pos + n - 1) / 128 within the stretch.
template <class FM>
void DualFilterModule<FM>::process_block_xfade(float dst_ptr[], const float src_ptr[],
                                               long nbr_spl) noexcept
{
    nbr_spl = std::min(nbr_spl, long(XFADE_LEN));
    // Both outputs go to scratch because dst may be src: writing the first result straight to dst
    // would spoil the input of the second module.
    _module_arr[_cur].process_block(_buf_arr[0], src_ptr, nbr_spl);
    _module_arr[_other].process_block(_buf_arr[1], src_ptr, nbr_spl);
    const float w_beg = float(_xfade_pos) / float(XFADE_LEN);
    // This is also the starting weight of the next stretch, so the fade has no step between
    // blocks: 64 samples from position 0 give 0 to 0.5, and the next stretch begins at 0.5.
    const float w_end = float(_xfade_pos + nbr_spl) / float(XFADE_LEN);
    dsp::BasicMixing::copy_xfade_2_1_vlr(dst_ptr, _buf_arr[0], _buf_arr[1], nbr_spl, w_beg, w_end);
}

// The template bodies live in this source file, so another FM type needs its own instantiation
// line here.
template class DualFilterModule<FilterModule>;

}  // namespace zd_lib
