#include "zel/archi/CpuId.h"

namespace archi
{

namespace
{

bool query_sse2() noexcept
{
    // Static initialisation may run before the run time has read the processor's features.
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2") != 0;
}

}  // namespace

CpuId CpuId::_instance;

CpuId::CpuId() noexcept { detect(query_sse2()); }

void CpuId::detect(bool sse2_flag) noexcept
{
    _val = 0;
    for (bool& f : _flag_arr) { f = false; }
    _flag_arr[Flag_SSE2_SYS] = sse2_flag;
    _flag_arr[Flag_SSE2]     = sse2_flag;
    if (_flag_arr[3] || _flag_arr[Flag_SSE2]) { _flag_arr[Flag_SSE_ANY] = true; }
    if (_flag_arr[Flag_SSE2_SYS]) { _flag_arr[Flag_SSE2_BIS] = true; }
}

void CpuId::set_sse_disabled(bool disabled_flag) noexcept
{
    _instance.detect(!disabled_flag && query_sse2());
}

}  // namespace archi
