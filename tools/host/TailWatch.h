#pragma once

#include <cstdint>

namespace host
{

// The default end of a render after its last event: it goes on until the output has stayed below
// -90 dBFS on every channel for 100 ms, and stops 30 s after the last event at the latest, so a
// pad's release or a delay's echoes are not cut.
class TailWatch
{
public:
    static constexpr double SILENCE_DBFS = -90;
    static constexpr double HOLD_S       = 0.1;
    static constexpr double MAX_S        = 30;

    explicit TailWatch(int32_t sample_rate);

    // The tail's frames, in order, as they are rendered.
    void take(const float* const* chn_arr, int nbr_chn, int64_t len) noexcept;
    // How many frames to render next: up to the point where the tail would be complete if they
    // are all silent; 0 once it is complete.
    int64_t get_next_len() const noexcept;
    int64_t get_len() const noexcept { return _len; }

private:
    float   _threshold;
    int64_t _hold;
    int64_t _max;
    int64_t _len        = 0;  // frames of the tail taken
    int64_t _silent_run = 0;  // frames at its end below the threshold
};

}  // namespace host
