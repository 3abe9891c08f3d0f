/*
 * Fades key levels linearly, using three arrays of atomics. A morph prepares the target,
 * begin_fade copies the displayed levels into the start array and sets the length in samples, and
 * tick moves the displayed levels along. Morphs and ticks return at once while inactive, so the
 * levels freeze and an unfinished fade resumes on reactivation. Indices, position and length are
 * plain members, so morphs and ticks must run on one thread; other threads go through the atomics.
 */
#include "mppi/malv/MalvLedMgr.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace mppi
{

template <int N> MalvLedMgr<N>::MalvLedMgr() noexcept
{
    for (LevelArr& arr : _level_arr) { clear(arr); }
}

template <int N> float MalvLedMgr<N>::get_key_led_value(int key) const
{
    if (key < 0 || key >= N) { return 0.f; }
    return _level_arr[size_t(_display_idx)][size_t(key)].load(std::memory_order_relaxed);
}

template <int N> void MalvLedMgr<N>::activate(bool active_flag)
{
    _active_flag.store(active_flag, std::memory_order_relaxed);
}

template <int N> bool MalvLedMgr<N>::is_active() const
{
    return _active_flag.load(std::memory_order_relaxed);
}

template <int N> void MalvLedMgr<N>::reset_async(int key)
{
    _reset_req.store(key, std::memory_order_relaxed);
}

template <int N> int MalvLedMgr<N>::init()
{
    _start_idx   = 0;
    _target_idx  = 1;
    _display_idx = 2;
    for (LevelArr& arr : _level_arr) { clear(arr); }
    _reset_req.store(NO_RESET, std::memory_order_relaxed);
    _init_flag = true;
    return 0;
}

template <int N> void MalvLedMgr<N>::morph_to(int key, float sec)
{
    if (!is_active()) { return; }
    LevelArr& target = _level_arr[size_t(_target_idx)];
    clear(target);
    if (key >= 0 && key < N) { target[size_t(key)].store(1.f, std::memory_order_relaxed); }
    begin_fade(sec);
}

template <int N> void MalvLedMgr<N>::morph_to(const LedValue val_arr[], float sec, int nbr)
{
    if (!is_active()) { return; }
    LevelArr& target = _level_arr[size_t(_target_idx)];
    clear(target);
    for (int i = 0; i < nbr; ++i)
    {
        const int key = val_arr[i]._key;
        if (key >= 0 && key < N)
        {
            target[size_t(key)].store(val_arr[i]._val, std::memory_order_relaxed);
        }
    }
    begin_fade(sec);
}

template <int N> void MalvLedMgr<N>::morph_back(float sec)
{
    if (!is_active()) { return; }
    // The old start levels become the target, and begin_fade then overwrites the other array with
    // the levels shown. Going back from a 0 to 1 fade at 0.6 thus fades 0.6 to 0; a second call
    // heads for 0.6 again.
    std::swap(_start_idx, _target_idx);
    begin_fade(sec);
}

template <int N> void MalvLedMgr<N>::reset(int key)
{
    stop();
    for (LevelArr& arr : _level_arr) { clear(arr); }
    if (key >= 0) { morph_to(key, 0.f); }
}

template <int N> void MalvLedMgr<N>::tick(int nbr_spl)
{
    if (!is_active()) { return; }
    // Reading and clearing in one exchange takes a post exactly once. A post made while inactive
    // waits for the first active tick, because the return above comes before this.
    const int key = _reset_req.exchange(NO_RESET, std::memory_order_relaxed);
    if (key != NO_RESET) { reset(key); }
    if (_pos >= _length || nbr_spl <= 0) { return; }

    // Adding no more than what is left stops the position exactly at the end: at 96 of 100, a
    // block of 8 adds 4.
    _pos += std::min(_length - _pos, nbr_spl);
    const LevelArr& start   = _level_arr[size_t(_start_idx)];
    const LevelArr& target  = _level_arr[size_t(_target_idx)];
    LevelArr&       display = _level_arr[size_t(_display_idx)];
    if (_pos >= _length)
    {
        // The end shows the target exactly, whatever the rounding on the way.
        for (int k = 0; k < N; ++k)
        {
            display[size_t(k)].store(target[size_t(k)].load(std::memory_order_relaxed),
                                     std::memory_order_relaxed);
        }
        return;
    }
    const float f = float(_pos) / float(_length);
    for (int k = 0; k < N; ++k)
    {
        const float s = start[size_t(k)].load(std::memory_order_relaxed);
        const float t = target[size_t(k)].load(std::memory_order_relaxed);
        display[size_t(k)].store(s + (t - s) * f, std::memory_order_relaxed);
    }
}

template <int N> void MalvLedMgr<N>::begin_fade(float sec) noexcept
{
    // The fade starts from what is shown now.
    LevelArr&       start   = _level_arr[size_t(_start_idx)];
    const LevelArr& display = _level_arr[size_t(_display_idx)];
    for (int k = 0; k < N; ++k)
    {
        start[size_t(k)].store(display[size_t(k)].load(std::memory_order_relaxed),
                               std::memory_order_relaxed);
    }
    _pos               = 0;
    // At 48000 Hz, 0.5 s gives 24000 samples. The cap below keeps the conversion to int defined
    // for huge or infinite times.
    const float length = std::ceil(sec * _sample_freq);
    if (!(length >= 1.f)) { _length = 1; }  // 0 s, negative or NaN: one sample
    else if (length >= float(INT_MAX / 2)) { _length = INT_MAX / 2; }
    else { _length = int(length); }
}

template <int N> void MalvLedMgr<N>::clear(LevelArr& arr) noexcept
{
    for (std::atomic<float>& lvl : arr) { lvl.store(0.f, std::memory_order_relaxed); }
}

// The member bodies are visible only here, so another key count needs its own instantiation to
// link.
template class MalvLedMgr<12>;

}  // namespace mppi
