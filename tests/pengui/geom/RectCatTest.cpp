/*
 * Checks when a rectangle collection joins two rectangles into their bounding box, in what order
 * it does so over a longer list, and what happens when too many are pushed. The two table-driven
 * suites push small hand-made sets and compare exact results, while a random test checks just the
 * coverage rule. The last two tests cover the manager, where reading the count starts a pass: it
 * hands over what was pushed so far, and later pushes wait for the next count. Rectangles are
 * written as left, top, right, bottom, with right and bottom exclusive.
 */
#include "pengui/geom/RectCat.h"
#include "pengui/geom/RectCatManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace pengui
{
namespace
{

// One pair of rectangles and its expected fate. When merge is false the merged field stays empty
// and is not compared; the test then expects both inputs back.
struct MergeCase
{
    const char* name;
    Rect        a;
    Rect        b;
    bool        merge;
    Rect        merged;  // the single result when they merge
};

// GoogleTest finds this overload through the argument's namespace, so a failure shows the case
// name and not a dump of the struct's bytes.
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class RectCatMerge : public ::testing::TestWithParam<MergeCase>
{
};

// The predicate is asked in both argument orders because it must be symmetric. The same pair then
// goes through a collection, which shows that pushing follows the predicate. The count is asserted
// first, so a wrong count ends the test before an index is read.
TEST_P(RectCatMerge, MergesOnlyWhenTheUnionIsNoLarger)
{
    const MergeCase& c = GetParam();
    EXPECT_EQ(RectCat::need_merge(c.a, c.b), c.merge);
    EXPECT_EQ(RectCat::need_merge(c.b, c.a), c.merge);

    auto cat = std::make_unique<RectCat>();
    cat->push_back_rect(c.a);
    cat->push_back_rect(c.b);
    if (c.merge)
    {
        ASSERT_EQ(cat->get_nbr_rect(), 1);
        EXPECT_EQ(cat->get_rect(0), c.merged);
    }
    else
    {
        ASSERT_EQ(cat->get_nbr_rect(), 2);
        EXPECT_EQ(cat->get_rect(0), c.a);  // order kept
        EXPECT_EQ(cat->get_rect(1), c.b);
    }
}

// The rule compares the bounding box's area with the sum of the two areas. TouchingEdges: 100 +
// 100 = 200 and the box is 20 x 10 = 200, so they merge. OnePixelGap: 100 + 90 = 190 against 200,
// so they stay apart. PartialOverlap: 200 against 15 x 15 = 225, apart, since the shared part
// counts twice in the sum but the box still exceeds it. Contained: 136 against 100, merged.
INSTANTIATE_TEST_SUITE_P(
    Pengui, RectCatMerge,
    ::testing::Values(
        MergeCase{"TouchingEdges", {0, 0, 10, 10}, {10, 0, 20, 10}, true, {0, 0, 20, 10}},
        MergeCase{"OnePixelGap", {0, 0, 10, 10}, {11, 0, 20, 10}, false, {}},
        MergeCase{"PartialOverlap", {0, 0, 10, 10}, {5, 5, 15, 15}, false, {}},
        MergeCase{"Contained", {0, 0, 10, 10}, {2, 2, 8, 8}, true, {0, 0, 10, 10}},
        MergeCase{"StackedRows", {0, 0, 10, 10}, {0, 10, 10, 30}, true, {0, 0, 10, 30}},
        MergeCase{"CornerTouch", {0, 0, 10, 10}, {10, 10, 20, 20}, false, {}},
        MergeCase{"Same", {3, 4, 5, 6}, {3, 4, 5, 6}, true, {3, 4, 5, 6}},
        // The union is exactly one pixel larger than the two together.
        MergeCase{"OnePixelShortOfTheUnion", {0, 0, 2, 1}, {0, 1, 1, 2}, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SequenceCase
{
    const char*       name;
    std::vector<Rect> pushed;
    std::vector<Rect> merged;
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class RectCatSequence : public ::testing::TestWithParam<SequenceCase>
{
};

// Reads the whole result back and compares it as one list, so the number, the order and the sides
// of the rectangles must all match.
TEST_P(RectCatSequence, MergesInInputOrder)
{
    auto cat = std::make_unique<RectCat>();
    for (const Rect& r : GetParam().pushed) { cat->push_back_rect(r); }
    std::vector<Rect> merged(size_t(cat->get_nbr_rect()));
    for (size_t i = 0; i < merged.size(); ++i) { merged[i] = cat->get_rect(int(i)); }
    EXPECT_EQ(merged, GetParam().merged);
}

// In the first case A and B alone would need 1100 pixels for 200 covered. C adds 900 to A's 100
// and fills a 100 x 10 box exactly; that box plus B gives 1100, again an exact fit. In
// FirstMatchingRectangleWins the 20 x 10 result can't take the third rectangle afterwards, as the
// box would be 400 against 300.
INSTANTIATE_TEST_SUITE_P(
    Pengui, RectCatSequence,
    ::testing::Values(
        // A and B lie apart until C joins A; the grown rectangle is compared again from the
        // start and takes B.
        SequenceCase{"GrownRectangleIsComparedAgain",
                     {{0, 0, 10, 10}, {100, 0, 110, 10}, {10, 0, 100, 10}},
                     {{0, 0, 110, 10}}},
        // Each output was compared only with what followed it, so outputs may overlap.
        SequenceCase{"OutputsMayStillOverlap",
                     {{0, 0, 10, 10}, {5, 5, 15, 15}, {20, 0, 30, 10}},
                     {{0, 0, 10, 10}, {5, 5, 15, 15}, {20, 0, 30, 10}}},
        SequenceCase{"LaterPairMergesBehindAnUnmergedFirst",
                     {{0, 0, 5, 5}, {50, 0, 60, 10}, {60, 0, 70, 10}},
                     {{0, 0, 5, 5}, {50, 0, 70, 10}}},
        // f could take either later rectangle: the first one in input order wins.
        SequenceCase{"FirstMatchingRectangleWins",
                     {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 10, 10, 20}},
                     {{0, 0, 20, 10}, {0, 10, 10, 20}}},
        SequenceCase{"Empty", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The squares are one pixel wide and start three pixels apart, so even neighbours need a 4 x 1 box
// for 2 pixels and stay separate. That makes the count equal to the number of pushes, and one push
// beyond the limit replaces the set by a single large rectangle.
TEST(RectCat, OverflowLeavesOneRectangleCoveringAnyWindow)
{
    RectCat cat;
    for (int i = 0; i < RectCat::MAX_NBR_RECT + 1; ++i)
    {
        cat.push_back_rect(Rect(3 * i, 0, 3 * i + 1, 1));  // none merges
    }
    ASSERT_EQ(cat.get_nbr_rect(), 1);
    EXPECT_EQ(cat.get_rect(0), Rect(0, 0, 10000, 10000));

    RectCat full;
    for (int i = 0; i < RectCat::MAX_NBR_RECT; ++i)
    {
        full.push_back_rect(Rect(3 * i, 0, 3 * i + 1, 1));
    }
    EXPECT_EQ(full.get_nbr_rect(), RectCat::MAX_NBR_RECT);  // exactly full still keeps them all
}

// Checks a property and not exact output. The order in which the two len calls run is up to the
// compiler, so the rectangles can differ between builds although the seed is fixed.
TEST(RectCat, EveryPushedPixelStaysCovered)
{
    std::mt19937                       gen(7);
    std::uniform_int_distribution<int> pos(0, 200);
    // Starting at 1 keeps empty rectangles out; containment is tested through intersection, which
    // has no use for a rectangle without area.
    std::uniform_int_distribution<int> len(1, 30);
    for (int round = 0; round < 20; ++round)
    {
        RectCat           cat;
        std::vector<Rect> pushed;
        for (int i = 0; i < 60; ++i)
        {
            const int x = pos(gen);
            const int y = pos(gen);
            pushed.emplace_back(x, y, x + len(gen), y + len(gen));
            cat.push_back_rect(pushed.back());
        }
        const int n = cat.get_nbr_rect();
        ASSERT_LE(n, 60);
        for (const Rect& r : pushed)
        {
            bool held = false;  // merging only grows rectangles: each input lies inside one output
            for (int i = 0; i < n && !held; ++i)
            {
                // The intersection equals r exactly when r lies wholly inside that output. Two
                // outputs that cover r only between them would not count.
                held = (RectCat::intersect_rect(r, cat.get_rect(i)) == r);
            }
            EXPECT_TRUE(held) << "round " << round;
        }
    }
}

// The union takes the smaller left and top and the larger right and bottom, whichever argument
// they come from: 0 and 1, then 6 and 9 in the example below.
TEST(RectCat, HelpersFollowTheirDefinitions)
{
    EXPECT_EQ(RectCat::rect_surf(Rect(0, 0, 10, 20)), 200);
    EXPECT_EQ(RectCat::rect_surf(Rect(10, 0, 0, 20)), 0);        // negative product
    EXPECT_EQ(RectCat::rect_surf(Rect(10, 20, 0, 0)), 200);      // both sides negative
    EXPECT_EQ(RectCat::rect_surf(Rect(0, 0, 65536, 65536)), 0);  // wraps like a 32-bit product
    EXPECT_EQ(RectCat::union_rect(Rect(5, 1, 6, 9), Rect(0, 2, 3, 4)), Rect(0, 1, 6, 9));
    EXPECT_EQ(RectCat::intersect_rect(Rect(0, 0, 10, 10), Rect(5, 5, 15, 15)), Rect(5, 5, 10, 10));
    // Touching edges share no pixel. The result is the zero rectangle and not the zero-width strip
    // from x = 10 to x = 10, so callers can compare against one empty value.
    EXPECT_EQ(RectCat::intersect_rect(Rect(0, 0, 10, 10), Rect(10, 0, 20, 10)), Rect(0, 0, 0, 0));
    // Index 0 of an empty collection is out of range and reads as the zero rectangle.
    EXPECT_EQ(RectCat().get_rect(0), Rect(0, 0, 0, 0));
}

// A new manager asks for an update although nothing was pushed, so a first pass takes place.
// Asking is_update_needed consumes nothing; get_nbr_rect is the call that answers the request,
// which is why the flag is down after it and a second count finds 0.
TEST(RectCatManager, FirstPassRunsAndASecondReadFindsNothing)
{
    auto mgr = std::make_unique<RectCatManager>();
    EXPECT_TRUE(mgr->is_update_needed());
    EXPECT_EQ(mgr->get_nbr_rect(), 0);
    EXPECT_FALSE(mgr->is_update_needed());

    mgr->push_back_rect(Rect(1, 2, 3, 4));
    EXPECT_TRUE(mgr->is_update_needed());
    ASSERT_EQ(mgr->get_nbr_rect(), 1);
    EXPECT_EQ(mgr->get_rect(0), Rect(1, 2, 3, 4));
    EXPECT_EQ(mgr->get_nbr_rect(), 0);
}

TEST(RectCatManager, RectanglePushedDuringAPassLandsInTheNextPass)
{
    auto mgr = std::make_unique<RectCatManager>();
    mgr->push_back_rect(Rect(0, 0, 10, 10));
    // This count starts the pass. From here get_rect refers to the set handed over, and pushes go
    // to the other one.
    ASSERT_EQ(mgr->get_nbr_rect(), 1);

    mgr->push_back_rect(Rect(50, 50, 60, 60));        // while the pass draws
    EXPECT_EQ(mgr->get_rect(0), Rect(0, 0, 10, 10));  // the pass's own set is untouched
    EXPECT_TRUE(mgr->is_update_needed());

    ASSERT_EQ(mgr->get_nbr_rect(), 1);
    EXPECT_EQ(mgr->get_rect(0), Rect(50, 50, 60, 60));
    // The count is asked twice because the sets take turns: a single zero would show just one of
    // them to be cleared.
    EXPECT_EQ(mgr->get_nbr_rect(), 0);  // each set is emptied when it starts collecting again
    EXPECT_EQ(mgr->get_nbr_rect(), 0);
}

}  // namespace
}  // namespace pengui
