#pragma once

namespace dsp
{

namespace avx2_detail
{
// Set by static initialisation; a reader that runs before it sees false.
extern const bool avx2_flag;
}  // namespace avx2_detail

// Whether the processor runs AVX2: the kernels that have an AVX2 form take it where this is
// true. Read once by static initialisation, read-only afterwards; inline, since the voices'
// kernels ask every block.
inline bool has_avx2() noexcept { return avx2_detail::avx2_flag; }

}  // namespace dsp
