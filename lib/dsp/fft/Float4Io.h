// Four neighbouring floats in and out of an SSE vector.
#pragma once

#include <xmmintrin.h>

// ThreadSanitizer checks a 16-byte access through its generic range path, several times dearer
// than four 4-byte checks of the same bytes: in its builds the lanes move one by one (the same
// values, so the same bits out).
#if defined(__SANITIZE_THREAD__)
#define TVX_FLOAT4_IO_LANEWISE 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TVX_FLOAT4_IO_LANEWISE 1
#endif
#endif

namespace dsp
{

[[gnu::always_inline]] inline __m128 load4(const float* p) noexcept
{
#if defined(TVX_FLOAT4_IO_LANEWISE)
    return _mm_set_ps(p[3], p[2], p[1], p[0]);
#else
    return _mm_loadu_ps(p);
#endif
}

[[gnu::always_inline]] inline void store4(float* p, __m128 x) noexcept
{
#if defined(TVX_FLOAT4_IO_LANEWISE)
    alignas(16) float lane_arr[4];
    _mm_store_ps(lane_arr, x);
    p[0] = lane_arr[0];
    p[1] = lane_arr[1];
    p[2] = lane_arr[2];
    p[3] = lane_arr[3];
#else
    _mm_storeu_ps(p, x);
#endif
}

}  // namespace dsp
