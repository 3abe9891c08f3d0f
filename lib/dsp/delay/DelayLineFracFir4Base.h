#pragma once

#include "dsp/delay/DelayLineData.h"

namespace dsp
{

// Delay line prepared for four-tap fractional reading: the taps cover the samples _delay_int,
// _delay_int - 1, _delay_int - 2 and _delay_int - 3 back from the write position.
template <class T, class A = std::allocator<T>>
class DelayLineFracFir4Base : public DelayLineData<T, A>
{
public:
    explicit DelayLineFracFir4Base(const A& alloc = A());

    int _max_delay_int = 4;  // samples
    int _delay_int     = 1;  // current integer delay read by the taps
    int _pos_w         = 0;  // write position
};

}  // namespace dsp
