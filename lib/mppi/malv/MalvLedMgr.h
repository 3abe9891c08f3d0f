#pragma once

#include "mppi/malv/MalvLedMgrDspInterface.h"

#include <array>
#include <atomic>

namespace mppi
{

// Levels of the N key LEDs. Three level arrays: the fade runs from a start array to a target
// array into the displayed one; start and target are reached through indices so morph_back can
// swap them without copying.
//
// Resets are posted through one atomic word rather than a two-slot buffer: both the editor
// (preset panels) and the audio thread (mode switches) post them, and a word exchanged by the
// reader keeps "newest wins, taken once" for any number of writers.
template <int N> class MalvLedMgr : public MalvLedMgrDspInterface
{
public:
    static_assert(N > 0);

    MalvLedMgr() noexcept;

    int   get_nbr_key() const override { return N; }
    float get_key_led_value(int key) const override;  // 0 for a key outside the zone
    void  activate(bool active_flag) override;
    bool  is_active() const override;
    void  reset_async(int key) override;

    int  init() override;
    void restore() override { _init_flag = false; }
    // Keys outside 0..N - 1 light nothing.
    void morph_to(int key, float sec) override;
    void morph_to(const LedValue val_arr[], float sec, int nbr) override;
    void morph_back(float sec) override;
    void stop() override { _length = 0; }
    void reset(int key) override;
    void set_sample_freq(float sample_freq) override { _sample_freq = sample_freq; }
    void tick(int nbr_spl) override;

    bool is_initialised() const noexcept { return _init_flag; }
    int  get_fade_pos() const noexcept { return _pos; }
    int  get_fade_len() const noexcept { return _length; }

private:
    using LevelArr = std::array<std::atomic<float>, N>;

    static constexpr int NO_RESET = -1 - N;  // no post pending; never a key nor -1

    void begin_fade(float sec) noexcept;
    void clear(LevelArr& arr) noexcept;

    std::array<LevelArr, 3> _level_arr;
    int                     _start_idx   = 0;
    int                     _target_idx  = 1;
    int                     _display_idx = 2;
    float                   _sample_freq = 0;
    int                     _pos         = 0;  // samples into the fade
    int                     _length      = 0;  // samples of the fade, 0: none running
    std::atomic<bool>       _active_flag{false};
    std::atomic<int>        _reset_req{NO_RESET};
    bool                    _init_flag = false;
};

}  // namespace mppi
