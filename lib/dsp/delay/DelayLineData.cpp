#include "dsp/delay/DelayLineData.h"

#include <algorithm>
#include <cmath>

namespace dsp
{

template <class T, class A> DelayLineData<T, A>::DelayLineData(const A& alloc) : _buf(alloc) {}

template <class T, class A> void DelayLineData<T, A>::update_buffer_size()
{
    if (!(_max_delay > 0 && _sample_freq > 0)) { return; }
    const float n_flt = std::ceil(_max_delay * _sample_freq);
    // A length that no int holds (an infinite delay from a zero frequency) keeps the old buffer
    // rather than overflowing the doubling below.
    if (!(n_flt < float(MAX_LEN / 2))) { return; }
    const int n   = int(n_flt);
    int       len = 1;
    while (len <= _extra_len + n - 1) { len <<= 1; }
    _buf.resize(size_t(_pre_guard + len + _post_guard), T(0));
    _origin_ptr = _buf.data() + _pre_guard;
    _len        = len;
    _mask       = len - 1;
}

template <class T, class A> void DelayLineData<T, A>::clear_buffer() noexcept
{
    std::fill(_buf.begin(), _buf.end(), T(0));
}

template <class T, class A> void DelayLineData<T, A>::copy_guard() noexcept
{
    if (_origin_ptr == nullptr) { return; }
    for (int i = 0; i < _post_guard; ++i) { _origin_ptr[_len + i] = _origin_ptr[i]; }
}

template class DelayLineData<float, std::allocator<float>>;

}  // namespace dsp
