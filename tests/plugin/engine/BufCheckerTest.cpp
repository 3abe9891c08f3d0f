/*
 * Runs a table of buffers through the big number check with a limit of 10.
 */
#include "engine/BufChecker.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{

TEST(BufChecker, BigNumbers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        std::string        name;
        std::vector<float> buf;
        long               n;
        bool               expected;
    };
    // The limit itself is already too big: 9.99 passes and 10 does not. NaN fails although it
    // compares false with everything. In the last row the NaN sits at index 2 with a count of 2,
    // so it is not looked at.
    const Row rows[] = {
        {"Empty", {}, 0, true},
        {"NegativeCount", {5.f}, -3, true},
        {"AllBelow", {0.f, -9.99f, 9.99f, 1e-30f}, 4, true},
        {"EqualToLimit", {1.f, 10.f}, 2, false},
        {"NegativeAbove", {1.f, -10.5f, 0.f}, 3, false},
        {"NaN", {0.f, nan}, 2, false},
        {"Infinity", {-inf}, 1, false},
        {"BadSampleOutsideCount", {1.f, 2.f, nan}, 2, true},
    };
    for (const Row& r : rows)
    {
        EXPECT_EQ(r.expected, BufChecker::check_big_numbers(r.buf.data(), r.n, 10.f)) << r.name;
    }
}

}  // namespace
