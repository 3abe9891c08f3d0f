/*
 * Asks the processor once, during static initialisation, whether it has AVX2.
 */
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

const bool avx2_detail::avx2_flag = detect();

}  // namespace dsp
