#pragma once

namespace dsp
{

namespace avx2_detail
{
extern const bool avx2_flag;
}

// Whether the processor runs AVX2: the kernels that have an AVX2 form take it where this is
// true. Decided once by static initialisation, read-only afterwards; inline, as kernels ask it
// every block. A reader that runs before the initialisation sees false and takes the other
// kernels, which give the same results.
inline bool has_avx2() noexcept { return avx2_detail::avx2_flag; }

}  // namespace dsp
