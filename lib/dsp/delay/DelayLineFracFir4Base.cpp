/*
 * Sizes and zeroes the delay line at construction.
 */
#include "dsp/delay/DelayLineFracFir4Base.h"

namespace dsp
{

template <class T, class A>
DelayLineFracFir4Base<T, A>::DelayLineFracFir4Base(const A& alloc) : DelayLineData<T, A>(alloc)
{
    // A frequency of 1 makes the delay count in samples: 4 gives 3 + 4 - 1 = 6, hence length 8.
    this->_sample_freq = 1.f;
    this->_max_delay   = float(_max_delay_int);
    this->update_buffer_size();
    this->clear_buffer();
    this->copy_guard();
}

template class DelayLineFracFir4Base<float, std::allocator<float>>;

}  // namespace dsp
