/*
 * Checks which points a rectangle contains and how a bounding box decides whether a point hits it.
 * The box answers from its own rectangle until a custom checker is attached, and then passes the
 * question on and returns the checker's answer. Attaching also gives the checker a link back to
 * the box, and attaching a null pointer brings the rectangle's own test back.
 */
#include "pengui/ctrl/BoundingBoxDefaultChecker.h"
#include "pengui/ctrl/BoundingBoxNullChecker.h"
#include "pengui/geom/Rect.h"

#include <gtest/gtest.h>

#include <climits>

namespace pengui
{
namespace
{

TEST(Rect, RightAndBottomEdgesAreExclusive)
{
    const Rect r(2, 3, 5, 7);
    EXPECT_TRUE(r.contains(Coord2D(2, 3)));
    EXPECT_TRUE(r.contains(Coord2D(4, 6)));
    EXPECT_FALSE(r.contains(Coord2D(5, 6)));
    EXPECT_FALSE(r.contains(Coord2D(4, 7)));
    EXPECT_FALSE(r.contains(Coord2D(1, 3)));
    EXPECT_FALSE(r.is_empty());
    EXPECT_EQ(r.get_top_left(), Coord2D(2, 3));
    EXPECT_EQ(r.get_bottom_right(), Coord2D(5, 7));
    // Subtracting a point moves both corners and keeps the size of 3 x 4.
    EXPECT_EQ(r - Coord2D(2, 3), Rect(0, 0, 3, 4));
}

TEST(Rect, PointAndInvertedRectanglesContainNothing)
{
    const Rect cases[]{Rect(4, 4, 4, 4), Rect(5, 0, 4, 10), Rect(0, 5, 10, 4), Rect()};
    for (const Rect& r : cases)
    {
        EXPECT_TRUE(r.is_empty());
        for (int y = -1; y <= 11; ++y)
        {
            // The sweep goes one past the smallest and largest coordinates used, 0 and 10.
            for (int x = -1; x <= 11; ++x) { EXPECT_FALSE(r.contains(Coord2D(x, y))); }
        }
    }
}

class CountingChecker : public BoundingBoxCustomChecker
{
public:
    // Mutable because check_point() is const and still has to count.
    mutable int calls = 0;
    bool        check_point(const Coord2D& p) const override
    {
        ++calls;
        return p.x == 100;
    }
};

TEST(BoundingBoxDefaultChecker, DefaultBoxHitsNothing)
{
    const BoundingBoxDefaultChecker box;
    const Coord2D probes[]{{0, 0}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, 0}, {-1, -1}};
    for (const Coord2D& p : probes) { EXPECT_FALSE(box.check_point(p)); }
}

TEST(BoundingBoxDefaultChecker, SizeConstructorStartsAtOrigin)
{
    const BoundingBoxDefaultChecker box(Coord2D(20, 10));
    EXPECT_EQ(box.get_box(), Rect(0, 0, 20, 10));
    EXPECT_TRUE(box.check_point(Coord2D(0, 0)));
    EXPECT_TRUE(box.check_point(Coord2D(19, 9)));
    EXPECT_FALSE(box.check_point(Coord2D(20, 9)));
}

TEST(BoundingBoxDefaultChecker, CustomCheckerAnswersInstead)
{
    BoundingBoxDefaultChecker box(Rect(0, 0, 10, 10));
    CountingChecker           custom;
    box.set_custom_checker(&custom);
    EXPECT_EQ(custom.get_def(), &box);
    // Both points are ones where box and checker disagree: (5, 5) is inside the box but its x is
    // not 100, and (100, 500) is outside.
    EXPECT_FALSE(box.check_point(Coord2D(5, 5)));
    EXPECT_TRUE(box.check_point(Coord2D(100, 500)));
    // One call for each question asked, and none for attaching the checker.
    EXPECT_EQ(custom.calls, 2);

    // Copies share the checker.
    const BoundingBoxDefaultChecker copy = box;
    EXPECT_TRUE(copy.check_point(Coord2D(100, 0)));

    box.set_custom_checker(nullptr);
    EXPECT_TRUE(box.check_point(Coord2D(5, 5)));
}

TEST(BoundingBoxDefaultChecker, NullCheckerMakesAnyBoxUnhittable)
{
    BoundingBoxDefaultChecker box(Rect(-1000, -1000, 1000, 1000));
    BoundingBoxNullChecker    never;
    box.set_custom_checker(&never);
    for (const Coord2D& p : {Coord2D(0, 0), Coord2D(-1000, -1000), Coord2D(999, 999)})
    {
        EXPECT_FALSE(box.check_point(p));
    }
}

}  // namespace
}  // namespace pengui
