/*
 * Checks a set of active elements, together with a cursor that visits them in rising order. Most
 * tests switch elements on or off and compare the list that visit() collects with the expected
 * positions. The cursor is part of the object, so a visit moves it and leaves it at -1.
 */
#include "basic/Subset.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

std::vector<long> visit(basic::Subset& s)
{
    std::vector<long> res;
    // end() is true while the cursor stands on an element, so it serves as the condition to go on.
    for (s.start(); s.end(); s.next()) res.push_back(s.get_cur_pos());
    return res;
}

TEST(Subset, NewSubsetVisitsNothing)
{
    basic::Subset s;
    s.start();
    EXPECT_FALSE(s.end());
    EXPECT_EQ(s.get_cur_pos(), -1);
}

TEST(Subset, RangeAcrossBytes)
{
    basic::Subset s;
    s.set_nbr_elt(20);
    // The arguments are a start and a length: 3 and 10 cover 3 to 12.
    s.activate_range(3, 10);
    std::vector<long> expected;
    for (long i = 3; i <= 12; ++i) expected.push_back(i);
    EXPECT_EQ(visit(s), expected);
    EXPECT_EQ(s.get_cur_pos(), -1);
    EXPECT_TRUE(s.is_active(12));
    EXPECT_FALSE(s.is_active(13));
    EXPECT_FALSE(s.is_active(2));
}

TEST(Subset, RangesInsideOneByte)
{
    basic::Subset s;
    s.set_nbr_elt(24);
    s.activate_range(8, 8);
    EXPECT_EQ(visit(s).size(), 8u);
    EXPECT_FALSE(s.is_active(7));
    EXPECT_FALSE(s.is_active(16));
    s.deactivate_all();
    s.activate_range(5, 1);
    EXPECT_EQ(visit(s), std::vector<long>{5});
    s.activate_range(0, 24);
    // Clears 1 to 22, which leaves just the two outer elements.
    s.deactivate_range(1, 22);
    EXPECT_EQ(visit(s), (std::vector<long>{0, 23}));
}

TEST(Subset, SpareBitsNeverCount)
{
    basic::Subset s;
    s.set_nbr_elt(10);
    s.activate_all();
    EXPECT_EQ(visit(s).size(), 10u);
    s.set_nbr_elt(20);
    s.activate_all();
    s.deactivate_range(0, 20);  // bits 20-23 stay set
    EXPECT_TRUE(visit(s).empty());
}

TEST(Subset, ElementsAndRestart)
{
    basic::Subset s;
    s.set_nbr_elt(40);
    s.activate_elt(33);
    s.set_elt(7, true);
    s.activate_elt(8);
    s.deactivate_elt(8);
    EXPECT_EQ(visit(s), (std::vector<long>{7, 33}));
    s.next();  // from -1 starts over
    EXPECT_EQ(s.get_cur_pos(), 7);
    // Setting the count again clears the elements even when the number is the same.
    s.set_nbr_elt(40);
    EXPECT_EQ(s.get_cur_pos(), 7);  // the cursor stays
    EXPECT_TRUE(visit(s).empty());
}

}  // namespace
