/*
 * Records a signal into a circular buffer whose length is a power of two, so that positions wrap
 * with a mask. init or update_buf_size has to provide the buffer; until then writes are ignored.
 * Within a sub-block, writes queue up behind the write position, and process_post then moves it
 * past them and returns it. A level meter follows the samples as they are stored.
 */
#include "engine/fx/TapDlyMem.h"

#include "basic/fnc.h"
#include "zel/zdbg/LogCall.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace
{
constexpr float METER_RELEASE_MS = 250.f;
}

int TapDlyMem::init()
{
    _meter.set_analysis_time(METER_RELEASE_MS);
    return update_buf_size();
}

std::unique_ptr<float[]> TapDlyMem::allocate(int32_t len) noexcept
{
    // The empty parentheses zero the samples, so a new buffer starts silent; a failed allocation
    // gives null instead of throwing.
    return std::unique_ptr<float[]>(new (std::nothrow) float[size_t(len)]());
}

int TapDlyMem::update_buf_size()
{
    _max_dly_spl    = basic::ceil_int(double(_sample_freq) * double(_max_dly_time));
    // For n = 1000 the size below is 1024; for n = 1024 it is already 2048, as the result is
    // strictly above n.
    const int32_t n = std::max(_max_dly_spl + HEADROOM, MIN_LEN);
    // The smallest power of two above n.
    const int32_t size = int32_t(std::bit_floor(uint32_t(n)) << 1);
    int           ret  = 0;
    if (size != _size)
    {
        if (size != _alloc_len)
        {
            std::unique_ptr<float[]> buf_uptr = allocate(size);
            if (buf_uptr)
            {
                // The old buffer is released only here, once the new one exists, so a failure
                // leaves the delay working at its old length.
                _buf_uptr  = std::move(buf_uptr);
                _alloc_len = size;
            }
            else
            {
                zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                                     "TapDlyMem::update_buf_size : Cannot allocate %1% samples, "
                                     "the delay keeps %2% samples.",
                                     size, _alloc_len);
                ret = -1;
            }
        }
        if (ret == 0 || _alloc_len == size)
        {
            _size = size;
            _mask = size - 1;
        }
        else
        {
            // The buffer that stays sets the size.
            _size = _alloc_len;
            _mask = (_alloc_len > 0) ? _alloc_len - 1 : 0;
        }
    }
    if (_write_pos >= _size)
    {
        _write_pos = 0;
        _pending   = 0;
    }
    return ret;
}

int32_t TapDlyMem::get_max_usable_dly() const noexcept
{
    // One block and the interpolation's extra sample stay clear of the current write.
    const int32_t room = _size - (HEADROOM + 1);
    return std::max(0, std::min(_max_dly_spl, room));
}

void TapDlyMem::set_sample_freq(float fs) noexcept
{
    // Stores the rate without resizing; the buffer follows at the next update_buf_size.
    _sample_freq = fs;
    _meter.set_sample_freq(fs);
}

void TapDlyMem::clear_buffers() noexcept
{
    if (_buf_uptr) { std::memset(_buf_uptr.get(), 0, sizeof(float) * size_t(_alloc_len)); }
    _write_pos = 0;
    _pending   = 0;
    _meter.clear_buffers();
}

template <class F> void TapDlyMem::write(long len, F src_at) noexcept
{
    if (_size <= 0 || len <= 0) { return; }
    float* buf_ptr = _buf_uptr.get();
    _vect.set_size(_size);
    long done = 0;
    // From the position already written this sub-block on, so that a second write in the same
    // sub-block follows the first instead of overwriting it.
    for (_vect.start(len, (_write_pos + _pending) & _mask); _vect._len_rem > 0; _vect.next())
    {
        // With 1024 samples, a write of 64 at position 1000 fills 24 samples up to the end and 40
        // from position 0; process_post then returns 40.
        const long pos = _vect._curs_arr[0];
        const long seg = _vect._len_seg;
        for (long i = 0; i < seg; ++i) { buf_ptr[pos + i] = src_at(done + i); }
        _meter.process(buf_ptr + pos, int(seg));
        done += seg;
    }
    _pending += int32_t(len);
}

void TapDlyMem::process(const float src_ptr[], long len) noexcept
{
    write(len, [src_ptr](long i) { return src_ptr[i]; });
}

void TapDlyMem::process(const float src_1_ptr[], const float src_2_ptr[], long len) noexcept
{
    write(len, [src_1_ptr, src_2_ptr](long i) { return src_1_ptr[i] + src_2_ptr[i]; });
}

int32_t TapDlyMem::process_post() noexcept
{
    _write_pos = (_write_pos + _pending) & _mask;
    _pending   = 0;
    return _write_pos;
}
