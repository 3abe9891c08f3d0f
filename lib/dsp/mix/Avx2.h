#pragma once

namespace dsp
{

// Whether the processor runs AVX2: the kernels that have an AVX2 form take it where this is
// true. Read once by static initialisation, read-only afterwards.
bool has_avx2() noexcept;

}  // namespace dsp
