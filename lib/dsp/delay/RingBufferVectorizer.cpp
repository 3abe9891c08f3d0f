/*
 * Splits a run where the first of several cursors meets the buffer's end: restart sets the length
 * left, compute_seg sizes the segment, next steps past it and sizes another. Call set_size before
 * placing cursors, since it zeroes those in use.
 */
#include "dsp/delay/RingBufferVectorizer.h"

namespace dsp
{

void RingBufferVectorizer::set_size(long size) noexcept
{
    _size = size;
    for (int c = 0; c < _nbr_curs; ++c) { _curs_arr[c] = 0; }
    _len_rem = 0;
    _len_seg = 0;
}

void RingBufferVectorizer::set_curs(int nbr_curs, const long pos_arr[]) noexcept
{
    _nbr_curs = nbr_curs;
    for (int c = 0; c < nbr_curs; ++c) { _curs_arr[c] = pos_arr[c]; }
}

void RingBufferVectorizer::start(long len, long pos) noexcept { start(len, 1, &pos); }

void RingBufferVectorizer::start(long len, long pos_1, long pos_2) noexcept
{
    const long pos_arr[2] = {pos_1, pos_2};
    start(len, 2, pos_arr);
}

void RingBufferVectorizer::start(long len, int nbr_curs, const long pos_arr[]) noexcept
{
    set_curs(nbr_curs, pos_arr);
    restart(len);
}

void RingBufferVectorizer::restart(long len) noexcept
{
    _len_rem = len;
    compute_seg();
}

void RingBufferVectorizer::next() noexcept
{
    const long seg = _len_seg;
    _len_rem -= seg;
    for (int c = 0; c < _nbr_curs; ++c)
    {
        _curs_arr[c] += seg;
        // Equality is enough, because no segment is longer than the room of the nearest cursor.
        if (_curs_arr[c] == _size) { _curs_arr[c] = 0; }
    }
    compute_seg();
}

void RingBufferVectorizer::compute_seg() noexcept
{
    long seg = _len_rem;
    for (int c = 0; c < _nbr_curs; ++c)
    {
        // Size 10, cursors at 7 and 4, 8 samples left: rooms 3 and 6 give 3.
        const long room = _size - _curs_arr[c];
        if (room < seg) { seg = room; }
    }
    _len_seg = seg;
}

}  // namespace dsp
