/*
 * Compares each entry of the shared CpuId flag table with what the compiler's own SSE2 detection
 * says, then checks that the override clears them all.
 */
#include "zel/archi/CpuId.h"

#include <gtest/gtest.h>

namespace
{

using archi::CpuId;

TEST(CpuId, FlagsFollowSse2AndTheOverrideClearsThem)
{
    const CpuId& id                         = CpuId::_instance;
    const bool   sse2                       = __builtin_cpu_supports("sse2") != 0;
    const bool   expected[CpuId::NBR_FLAGS] = {false, sse2, sse2, false, false, false, sse2, sse2};
    for (int i = 0; i < CpuId::NBR_FLAGS; ++i) { EXPECT_EQ(id._flag_arr[i], expected[i]) << i; }
    EXPECT_EQ(id._val, 0);

    CpuId::set_sse_disabled(true);
    for (int i = 0; i < CpuId::NBR_FLAGS; ++i) { EXPECT_FALSE(id._flag_arr[i]) << i; }
    EXPECT_FALSE(id.has_sse2());
    // The instance is global, so the override is lifted again before the test ends.
    CpuId::set_sse_disabled(false);
    EXPECT_EQ(id.has_sse2(), sse2);
}

}  // namespace
