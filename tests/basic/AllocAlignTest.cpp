/*
 * Checks the alignment, container use and size limit of an allocator whose boundary is a template
 * argument.
 */
#include "basic/AllocAlign.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <vector>

namespace
{

TEST(AllocAlign, BlocksStartOnBoundary)
{
    for (std::size_t n : {1u, 3u, 128u, 1000u})
    {
        std::vector<float, basic::AllocAlign<float, 64>> v(n, 1.f);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v.data()) % 64, 0u);
        EXPECT_EQ(v[n - 1], 1.f);
    }
    basic::AllocAlign<double, 32> al;
    double*                       p = al.allocate(5);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 32, 0u);
    al.deallocate(p, 5);
}

TEST(AllocAlign, RebindsForNodeContainers)
{
    // The list allocates nodes, not ints, so the allocator must rebind to another type.
    std::list<int, basic::AllocAlign<int, 64>> lst{1, 2, 3};
    EXPECT_EQ(lst.size(), 3u);
    EXPECT_TRUE((basic::AllocAlign<int, 64>() == basic::AllocAlign<char, 64>()));
}

TEST(AllocAlign, OversizedRequestThrows)
{
    basic::AllocAlign<double, 64> al;
    // Eight bytes times SIZE_MAX / 4 exceeds what std::size_t can hold.
    EXPECT_THROW(al.allocate(SIZE_MAX / 4), std::bad_alloc);
}

}  // namespace
