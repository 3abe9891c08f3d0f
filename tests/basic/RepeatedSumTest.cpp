#include "basic/RepeatedSum.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace
{

// The rows of every length around the rounds of eight, and none for a length of 0 or less: the
// sums of the additions one by one, bit for bit.
TEST(RepeatedSum, RowGivesTheSumsOneByOne)
{
    struct Case
    {
        double x, d;
    };
    const Case case_arr[] = {{0.3, 1e-3}, {1.0, 1.0 / 3}, {-0.7, 0.0031}, {0.02, -0.0007}, {1e10, 1e-7}};
    for (const Case& c : case_arr)
    {
        for (long m = -2; m <= 40; ++m)
        {
            double one = c.x;
            for (long i = 0; i < m; ++i) { one += c.d; }
            EXPECT_EQ(std::bit_cast<uint64_t>(basic::add_in_row(c.x, c.d, m)),
                      std::bit_cast<uint64_t>(one))
                << c.x << " + " << c.d << " x " << m;
        }
    }
}

}  // namespace
