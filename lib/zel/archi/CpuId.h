#pragma once

namespace archi
{

// SIMD features of the processor, read once by static initialisation and read-only afterwards.
// Flag 6 (SSE2) selects the SSE block-mixing kernels.
class CpuId
{
public:
    enum Flag : int
    {
        Flag_SSE_ANY  = 1,  // flag 3 or flag 6
        Flag_SSE2_BIS = 2,  // copy of flag 7
        Flag_SSE2     = 6,
        Flag_SSE2_SYS = 7,
        NBR_FLAGS     = 8
    };

    CpuId() noexcept;
    ~CpuId() = default;

    bool has_sse2() const noexcept { return _flag_arr[Flag_SSE2]; }

    // Tests only, before any kernel choice: clears the SSE flags (scalar kernels) or detects
    // them again.
    static void set_sse_disabled(bool disabled_flag) noexcept;

    long _val                 = 0;
    bool _flag_arr[NBR_FLAGS] = {};

    static CpuId _instance;

private:
    void detect(bool sse2_flag) noexcept;
};

}  // namespace archi
