/*
 * Counts the tail's frames and the silent run at its end, from which get_next_len() tells the
 * render loop how much more to produce.
 */
#include "TailWatch.h"

#include <algorithm>
#include <cmath>

namespace host
{

// -90 dBFS is an amplitude of about 0.0000316; at 48000 Hz, _hold is 4800 frames and _max 1440000.
TailWatch::TailWatch(int32_t sample_rate)
    : _threshold(float(std::pow(10.0, SILENCE_DBFS / 20))),
      _hold(std::max<int64_t>(std::llround(HOLD_S * sample_rate), 1)),
      _max(std::llround(MAX_S * sample_rate))
{
}

void TailWatch::take(const float* const* chn_arr, int nbr_chn, int64_t len) noexcept
{
    for (int64_t i = 0; i < len; ++i)
    {
        bool silent = true;
        for (int c = 0; c < nbr_chn && silent; ++c)
        {
            // A NaN is not silence.
            silent = std::fabs(chn_arr[c][i]) < _threshold;
        }
        _silent_run = silent ? _silent_run + 1 : 0;
    }
    _len += len;
}

int64_t TailWatch::get_next_len() const noexcept
{
    if (_silent_run >= _hold || _len >= _max) { return 0; }
    // After 1000 silent frames of 4800 it asks for 3800, or fewer if _max comes first.
    return std::min(_hold - _silent_run, _max - _len);
}

}  // namespace host
