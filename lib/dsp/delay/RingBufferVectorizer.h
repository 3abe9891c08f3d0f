#pragma once

#include <cstdint>

namespace dsp
{

// Cuts a run of samples through a circular buffer into segments in which no cursor wraps, so
// each segment can go to contiguous block operations. Up to 16 cursors move together. Holds
// indices only. Usage: start(); while (_len_rem > 0) { process _len_seg samples at every
// _curs_arr position; next(); }
// Size above 0, 1 to 16 cursors and positions in [0, size) are the caller's duty.
class RingBufferVectorizer
{
public:
    static constexpr int MAX_NBR_CURS = 16;

    void set_size(long size) noexcept;
    void set_curs(int nbr_curs, const long pos_arr[]) noexcept;
    void start(long len, long pos) noexcept;
    void start(long len, long pos_1, long pos_2) noexcept;
    void start(long len, int nbr_curs, const long pos_arr[]) noexcept;
    void restart(long len) noexcept;
    void next() noexcept;
    void compute_seg() noexcept;

    long    _size                   = 0;
    long    _curs_arr[MAX_NBR_CURS] = {};
    long    _len_rem                = 0;  // samples of the run not covered by finished segments
    long    _len_seg                = 0;  // current segment
    int32_t _nbr_curs               = 1;
};

}  // namespace dsp
