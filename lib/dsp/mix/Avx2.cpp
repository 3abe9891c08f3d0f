#include "dsp/mix/Avx2.h"

namespace dsp
{

namespace
{

bool detect() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

// A reader that runs before this initialisation sees false and takes the other kernels.
const bool avx2_flag = detect();

}  // namespace

bool has_avx2() noexcept { return avx2_flag; }

}  // namespace dsp
