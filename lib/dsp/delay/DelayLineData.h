#pragma once

#include <memory>
#include <vector>

namespace dsp
{

// Circular buffer whose length is a power of two, so indices wrap by a mask, with guard samples
// around it: the post-guard repeats the first samples so interpolators can read a few samples
// past the end without wrapping. Sizing allocates: not on the audio thread.
template <class T, class A = std::allocator<T>> class DelayLineData
{
public:
    static constexpr int MAX_LEN = 1 << 28;

    explicit DelayLineData(const A& alloc = A());
    virtual ~DelayLineData() = default;

    // Resizes for the maximum delay (only when it and the sample frequency are above 0); new
    // samples are 0, kept samples keep their values.
    void update_buffer_size();
    void clear_buffer() noexcept;
    // origin[length + i] = origin[i] for every post-guard sample.
    void copy_guard() noexcept;

    T*  use_origin() noexcept { return _origin_ptr; }
    int get_len() const noexcept { return _len; }
    int get_mask() const noexcept { return _mask; }

    std::vector<T, A> _buf;
    T*                _origin_ptr  = nullptr;  // first sample after the pre-guard
    float             _sample_freq = 1.f;      // unit of _max_delay (1: samples)
    float             _max_delay   = 0.f;
    int               _pre_guard   = 0;
    int               _post_guard  = 3;
    int               _extra_len   = 3;  // added to the maximum delay before rounding up
    int               _len         = 0;  // power of two
    int               _mask        = 0;  // _len - 1
};

}  // namespace dsp
