#pragma once

#include "dsp/delay/RingBufferVectorizer.h"
#include "engine/fx/VuRmsDetector.h"

#include <cstdint>
#include <memory>

// Circular memory of one band's tap delay: records the band input and meters it. The size is a
// power of two, so every index is masked. The write position moves on once per sub-block
// (process_post), after the tap has read relative to it.
//
// Threads: init, set_sample_freq and update on the main thread while nothing renders (they may
// allocate); the rest on the audio thread. The editor switches and reads the meter.
class TapDlyMem
{
public:
    static constexpr int32_t MIN_LEN  = 44099;  // samples, before rounding up to a power of two
    static constexpr int32_t HEADROOM = 255;    // samples past the longest delay

    TapDlyMem() noexcept                   = default;
    virtual ~TapDlyMem()                   = default;
    TapDlyMem(const TapDlyMem&)            = delete;
    TapDlyMem& operator=(const TapDlyMem&) = delete;

    // Sizes the memory and sets the meter's release. 0, or -1 when no buffer could be had.
    int init();
    int update() { return update_buf_size(); }
    // When a larger buffer cannot be allocated, the old one stays with its size (or, with none
    // yet, the memory holds nothing and the band is muted); the failure is logged. [main]
    int  update_buf_size();
    void set_sample_freq(float fs) noexcept;                        // no resizing
    void set_max_dly_time(float t) noexcept { _max_dly_time = t; }  // s, no resizing
    void clear_buffers() noexcept;

    // Records len samples (or the sums of two sources) from the write position on. [audio]
    void    process(const float src_ptr[], long len) noexcept;
    void    process(const float src_1_ptr[], const float src_2_ptr[], long len) noexcept;
    int32_t process_post() noexcept;  // moves the write position on; returns it

    void activate_rms_detection(bool active_flag) noexcept
    {
        _meter.activate_rms_detection(active_flag);
    }
    float get_rms_val() const noexcept { return _meter.get_level(); }  // [any]

    bool         has_buffer() const noexcept { return _size > 0; }
    int32_t      get_buf_size() const noexcept { return _size; }
    int32_t      get_buf_mask() const noexcept { return _mask; }
    int32_t      get_write_pos() const noexcept { return _write_pos; }
    int32_t      get_max_dly_spl() const noexcept { return _max_dly_spl; }
    int32_t      get_alloc_len() const noexcept { return _alloc_len; }
    float        get_max_dly_time() const noexcept { return _max_dly_time; }
    const float* use_buffer_data() const noexcept { return _buf_uptr.get(); }
    // The longest delay that reads only recorded samples, never the current block's.
    int32_t get_max_usable_dly() const noexcept;

protected:
    // A zeroed buffer of len floats, or null when the memory cannot be had. Tests make it fail.
    virtual std::unique_ptr<float[]> allocate(int32_t len) noexcept;

private:
    template <class F> void write(long len, F src_at) noexcept;

    std::unique_ptr<float[]>  _buf_uptr;
    int32_t                   _alloc_len    = 0;    // floats
    float                     _max_dly_time = 4.f;  // s
    int32_t                   _max_dly_spl  = 0;
    int32_t                   _size         = 0;  // power of two, 0 without a buffer
    int32_t                   _mask         = 0;
    int32_t                   _write_pos    = 0;
    float                     _sample_freq  = 44100.f;
    int32_t                   _pending      = 0;  // written since the last process_post
    VuRmsDetector             _meter;
    dsp::RingBufferVectorizer _vect;
};
