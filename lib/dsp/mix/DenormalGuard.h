#pragma once

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace dsp
{

// Scoped flush-to-zero and denormals-are-zero for the calling thread. A recursive filter left to
// decay in silence otherwise settles in the subnormal range, where every operation costs tens to
// hundreds of cycles. Results above the subnormal range are unchanged. On exit the two modes go
// back to what the caller had; status flags raised meanwhile stay raised. Every audio entry
// holds one for the length of its call; nothing else changes these modes.
class DenormalGuard
{
public:
    static constexpr unsigned FTZ = 0x8000u;  // MXCSR bit 15: subnormal results become 0
    static constexpr unsigned DAZ = 0x0040u;  // MXCSR bit 6: subnormal operands read as 0

    DenormalGuard() noexcept
    {
#if defined(__SSE__)
        _saved = _mm_getcsr();
        _mm_setcsr(_saved | FTZ | DAZ);
#endif
    }

    ~DenormalGuard() noexcept
    {
#if defined(__SSE__)
        _mm_setcsr((_mm_getcsr() & ~(FTZ | DAZ)) | (_saved & (FTZ | DAZ)));
#endif
    }

    DenormalGuard(const DenormalGuard&)            = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
    unsigned _saved = 0;  // the caller's control register
};

}  // namespace dsp
