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

}  // namespace

namespace avx2_detail
{
// A reader that runs before this initialisation sees false and takes the other kernels.
extern const bool avx2_flag = detect();
}  // namespace avx2_detail

}  // namespace dsp
