#include "dsp/osc/SplLoadMonoData.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using Data = dsp::SplLoadMonoData<dsp::SampleDataMip>;

namespace
{

struct LayoutCase
{
    const char*         name;
    long                len;
    std::array<long, 8> level_len;
    bool                single;
};

class SplLoadMonoDataLayout : public ::testing::TestWithParam<LayoutCase>
{
};

}  // namespace

TEST_P(SplLoadMonoDataLayout, LevelLengthsAndBlockChoice)
{
    const LayoutCase& c = GetParam();
    Data              spl(1000, 1000);
    spl.init(c.len);
    EXPECT_EQ(spl.get_len(), c.len);
    EXPECT_EQ(spl.is_single_block(), c.single);
    for (int k = 0; k < 8; ++k) { EXPECT_EQ(spl.data().get_len(k), c.level_len[k]) << k; }

    // Every level is writable over its guard zones; in one block the levels follow each other
    // 1060 samples apart.
    for (int k = 0; k < 8; ++k)
    {
        short* t                       = spl.data().use_table(k);
        t[-529]                        = 1;
        t[spl.data().get_len(k) + 530] = 2;
        if (c.single && k > 0)
        {
            EXPECT_EQ(t, spl.data().use_table(k - 1) + spl.data().get_len(k - 1) + 1060) << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dsp, SplLoadMonoDataLayout,
    ::testing::Values(
        LayoutCase{"One", 1, {1, 1, 1, 1, 1, 1, 1, 1}, true},
        LayoutCase{"Hundred", 100, {100, 50, 25, 13, 7, 4, 2, 1}, true},
        // total 34045 <= 34048: still one block
        LayoutCase{"LastSingle", 12832, {12832, 6416, 3208, 1604, 802, 401, 201, 101}, true},
        LayoutCase{"FirstSplit", 12833, {12833, 6417, 3209, 1605, 803, 402, 201, 101}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SplLoadMonoData, StartsEmptyAndReusesBuffersOfTheSameSize)
{
    Data spl(1000, 1000);
    EXPECT_EQ(spl.get_len(), 0);
    EXPECT_EQ(spl.data().use_table(0), nullptr);

    spl.init(100000);
    const short* lvl6 = spl.data().use_table(6);
    spl.init(100001);  // levels 0 to 5 grow by one, 6 and 7 keep their sizes
    EXPECT_EQ(spl.data().use_table(6), lvl6);
    EXPECT_EQ(spl.data().get_len(5), 3126);
    EXPECT_EQ(spl.data().get_len(6), 1563);

    spl.init(50);  // back to one block
    EXPECT_TRUE(spl.is_single_block());
    const short* blk = spl.data().use_table(0);
    spl.init(50);
    EXPECT_EQ(spl.data().use_table(0), blk);
}

// The view is a plain value: copies keep pointing at the owner's buffers.
TEST(SplLoadMonoData, ViewCopiesShareTheSamples)
{
    Data spl(10, 10);
    spl.init(20);
    const dsp::SampleDataMip view = spl.data();
    spl.data().use_table(2)[3]    = 1234;
    EXPECT_EQ(view.use_table(2)[3], 1234);
    EXPECT_EQ(view.get_len(2), 5);
}
