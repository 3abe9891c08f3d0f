/*
 * Checks Picture, OutlineRect, PictureDrawableTpl and the buffer fill by comparing pixels. Picture
 * tests mostly pair a call in hot-point coordinates with the equivalent call on the picture data,
 * whose coordinates start at the data's corner; both results must match. Outline tests compare or
 * count lit pixels, and drawable tests use one object first as a target and then as a source.
 * Empty, inverted and far-off rectangles are covered along the way.
 */
#include "PicFixture.h"

#include "pengui/ctrl/BoundingBoxNullChecker.h"
#include "pengui/pic/OutlineRect.h"
#include "pengui/pic/Picture.h"
#include "pengui/pic/PictureDrawableTpl.h"
#include "pengui/pic/fnc.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pengui
{
namespace
{

using test::bgra;
using test::PicSet;
using test::TestBuffer;

// Gives the tests a 20 x 10 picture with its hot point in the middle, so that hot-point
// coordinates run from -10 to 9 and from -5 to 4.
class PictureHot : public ::testing::Test
{
protected:
    PicSet  pics{Coord2D(20, 10), 17};
    Picture pic;
    void    SetUp() override
    {
        pic.set_data(pics._a24);
        pic.set_hot(Coord2D(10, 5));
    }
};

TEST_F(PictureHot, BoxSurroundsTheHotPoint)
{
    // The box is the data rectangle moved by minus the hot point: 0 - 10 = -10 and 20 - 10 = 10
    // across, 0 - 5 = -5 and 10 - 5 = 5 down.
    EXPECT_EQ(pic.get_box(), Rect(-10, -5, 10, 5));
    EXPECT_EQ(pic.get_hot(), Coord2D(10, 5));
    EXPECT_TRUE(pic.check_point(Coord2D(-10, -5)));
    // Right and bottom limits are exclusive: (9, 4) is the last data pixel, (19, 9), while (10, 5)
    // is already outside.
    EXPECT_TRUE(pic.check_point(Coord2D(9, 4)));
    EXPECT_FALSE(pic.check_point(Coord2D(10, 5)));
    EXPECT_FALSE(pic.check_point(Coord2D(-11, 0)));
}

TEST_F(PictureHot, SourceRectangleLimitsTheHits)
{
    // The rectangle is in data coordinates while check_point takes hot-point ones, so x = -5 is
    // data column -5 + 10 = 5, the first one kept.
    pic.set_src_clipper(Rect(5, 0, 20, 10));
    EXPECT_FALSE(pic.check_point(Coord2D(-10, 0)));  // data column 0
    EXPECT_TRUE(pic.check_point(Coord2D(-5, 0)));    // data column 5
    // Point (0, 0) lies inside both the box and the source rectangle, so the refusal below can
    // only come from the custom checker.
    BoundingBoxNullChecker never;
    pic.set_custom_checker(&never);
    EXPECT_FALSE(pic.check_point(Coord2D(0, 0)));
}

struct ClipperCase
{
    const char* name;
    Rect        asked;
    Rect        stored;
};

// GoogleTest finds this overload by the argument's namespace and prints the case name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const ClipperCase& c, std::ostream* os) { *os << c.name; }

class PictureClipper : public ::testing::TestWithParam<ClipperCase>
{
};

TEST_P(PictureClipper, StoresTheLimitedRectangle)
{
    PicSet  pics(Coord2D(20, 10), 1);
    Picture pic;
    pic.set_data(pics._p24);
    // The data is set already, and the asked rectangle is cut to its size: Rect(-5, -5, 100, 100)
    // becomes the full 20 x 10.
    pic.set_src_clipper(GetParam().asked);
    EXPECT_EQ(pic.get_src_clipper(), GetParam().stored);
}

// Inverted has x1 = 15 beyond x2 = 10 and collapses to the zero rectangle, whereas Flat is empty
// but well ordered and is stored as asked.
INSTANTIATE_TEST_SUITE_P(
    Examples, PictureClipper,
    ::testing::Values(ClipperCase{"Oversized", Rect(-5, -5, 100, 100), Rect(0, 0, 20, 10)},
                      ClipperCase{"Inverted", Rect(15, 0, 10, 10), Rect(0, 0, 0, 0)},
                      ClipperCase{"Inside", Rect(2, 3, 4, 5), Rect(2, 3, 4, 5)},
                      ClipperCase{"Flat", Rect(2, 3, 2, 5), Rect(2, 3, 2, 5)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Picture, InvertedClipperHidesEverything)
{
    PicSet  pics(Coord2D(20, 10), 1);
    Picture pic;
    pic.set_data(pics._p24);
    pic.set_src_clipper(Rect(15, 0, 10, 10));
    EXPECT_FALSE(pic.check_point(Coord2D(0, 0)));
    TestBuffer buf(Coord2D(20, 10));
    const auto before = buf.pixels();
    // The target covers the whole picture, so only the emptied source rectangle can keep the
    // pixels out. The whole-pixel and the subpixel call are both tried.
    pic.blit(Rect(0, 0, 20, 10), buf);
    pic.blit_subpix(0.5f, 0.5f, Coord2D(20, 10), buf);
    EXPECT_EQ(buf.pixels(), before);
}

TEST(Picture, DefaultHasNoDataAndDrawsNothing)
{
    Picture pic;
    EXPECT_FALSE(pic.has_data());
    EXPECT_EQ(pic.get_data(), nullptr);
    EXPECT_EQ(pic.get_src_clipper(), Rect(0, 0, 0, 0));
    EXPECT_FALSE(pic.check_point(Coord2D(0, 0)));
    TestBuffer buf(Coord2D(4, 4));
    const auto before = buf.pixels();
    pic.blit(Rect(0, 0, 4, 4), buf);
    // An angle of 1 radian is far from zero, so this is a real rotation and not the unrotated
    // shortcut taken for tiny angles.
    pic.blit_rotate_alpha(0.f, 0.f, Coord2D(4, 4), 1.f, buf, 1.f);
    EXPECT_EQ(buf.pixels(), before);

    PicSet pics(Coord2D(3, 3), 1);
    pic.set_data(pics._p8);
    pic.set_hot(Coord2D(1, 1));
    // The copy points to the same picture data and has its own hot point, so removing the data
    // from the first picture does not affect it. The data itself is not duplicated and must
    // outlive both.
    const Picture copy = pic;
    pic.remove_data();
    EXPECT_FALSE(pic.has_data());
    EXPECT_EQ(copy.get_data(), &pics._p8);
    EXPECT_EQ(copy.get_box(), Rect(-1, -1, 2, 2));
}

// Every drawing call is the data's call shifted by the box origin, with the source as clip.
TEST(Picture, DrawsInTheHotPointFrame)
{
    PicSet  pics(Coord2D(12, 9), 23);
    Picture pic;
    pic.set_data(pics._a8);
    pic.set_hot(Coord2D(4, 3));
    // Leaves out data column 0, which the rectangles below reach, so a call that ignored the
    // source rectangle would draw extra pixels.
    pic.set_src_clipper(Rect(1, 1, 11, 8));
    const Rect    src(1, 1, 11, 8);
    const Coord2D size(8, 6);

    // Each row pairs a call in hot-point coordinates with the data call shifted by (4, 3).
    // Rect(-6, -2, 2, 4) becomes Rect(-2, 1, 6, 7), and the start (-5.5, -2.25) becomes (-1.5,
    // 0.75). An alpha blit on whole pixels is expected to equal the subpixel alpha call at a whole
    // offset, and angles of 1e-10 either way must give the unrotated result.
    const struct
    {
        const char*                                    name;
        std::function<void(RenderingBufferInterface&)> via_picture;
        std::function<void(RenderingBufferInterface&)> via_data;
    } rows[]{
        {"Blit", [&](auto& b) { pic.blit(Rect(-6, -2, 2, 4), b); },
         [&](auto& b) { pics._a8.blit(Rect(-2, 1, 6, 7), b, src); }},
        {"Add", [&](auto& b) { pic.add(Rect(-6, -2, 2, 4), b); },
         [&](auto& b) { pics._a8.add(Rect(-2, 1, 6, 7), b, src); }},
        {"Multiply", [&](auto& b) { pic.multiply(Rect(-6, -2, 2, 4), b); },
         [&](auto& b) { pics._a8.multiply(Rect(-2, 1, 6, 7), b, src); }},
        {"BlitAlpha", [&](auto& b) { pic.blit_alpha(Rect(-6, -2, 2, 4), b, 0.5f); },
         [&](auto& b) { pics._a8.do_blit_subpix_alpha(-2.f, 1.f, size, b, src, 0.5f); }},
        {"BlitSubpix", [&](auto& b) { pic.blit_subpix(-5.5f, -2.25f, size, b); },
         [&](auto& b) { pics._a8.blit_subpix(-1.5f, 0.75f, size, b, src); }},
        {"AddSubpix", [&](auto& b) { pic.add_subpix(-5.5f, -2.25f, size, b); },
         [&](auto& b) { pics._a8.add_subpix(-1.5f, 0.75f, size, b, src); }},
        {"MultiplySubpix", [&](auto& b) { pic.multiply_subpix(-5.5f, -2.25f, size, b); },
         [&](auto& b) { pics._a8.multiply_subpix(-1.5f, 0.75f, size, b, src); }},
        {"BlitSubpixAlpha", [&](auto& b) { pic.blit_subpix_alpha(-5.f, -2.f, size, b, 0.25f); },
         [&](auto& b) { pics._a8.do_blit_subpix_alpha(-1.f, 1.f, size, b, src, 0.25f); }},
        {"TinyAngleIsUnrotated", [&](auto& b) { pic.blit_rotate(-5.5f, -2.25f, size, 1e-10f, b); },
         [&](auto& b) { pics._a8.blit_subpix(-1.5f, 0.75f, size, b, src); }},
        {"TinyAngleAlpha",
         [&](auto& b) { pic.blit_rotate_alpha(-5.5f, -2.25f, size, -1e-10f, b, 0.5f); },
         [&](auto& b) { pics._a8.do_blit_subpix_alpha(-1.5f, 0.75f, size, b, src, 0.5f); }},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.name);
        // Buffers of the same size start with equal pixels; both comparisons below depend on it.
        TestBuffer a(size);
        TestBuffer b(size);
        r.via_picture(a);
        r.via_data(b);
        EXPECT_EQ(a.pixels(), b.pixels());
        EXPECT_NE(a.pixels(), TestBuffer(size).pixels());  // something was drawn
    }
}

TEST(Picture, RotationTurnsAboutTheHotPoint)
{
    PicSet  pics(Coord2D(12, 9), 29);
    Picture pic;
    pic.set_data(pics._a24);
    pic.set_hot(Coord2D(4, 3));
    const float angle = 0.6f;
    const float c     = std::cos(angle);
    const float s     = std::sin(angle);
    TestBuffer  a(Coord2D(10, 10));
    TestBuffer  b(Coord2D(10, 10));
    pic.blit_rotate_alpha(-5.f, -4.f, Coord2D(10, 10), angle, a, 0.75f);
    // The start point is turned about the hot point first and moved into data coordinates
    // afterwards. Here (-5, -4) turns to about (-1.87, -6.12) and ends at about (2.13, -3.12).
    // Shifting it without the turn would give (-1, -1) and rotate the picture about another point.
    pics._a24.blit_rotate_alpha(c * -5.f - s * -4.f + 4.f, s * -5.f + c * -4.f + 3.f,
                                Coord2D(10, 10), angle, b, Rect(0, 0, 12, 9), 0.75f);
    EXPECT_EQ(a.pixels(), b.pixels());
    EXPECT_NE(a.pixels(), TestBuffer(Coord2D(10, 10)).pixels());
}

TEST(OutlineRect, PartlyOutsideDrawsOnlyVisibleEdges)
{
    TestBuffer  buf(Coord2D(10, 10), bgra(0, 0, 0, 0));
    OutlineRect outline;
    outline.set_color(bgra(1, 2, 3, 4));
    // The limits are exclusive, so the right and bottom edges lie at 2. The left and top edges lie
    // at -5 and must vanish, not slide to column or row 0.
    outline.draw(buf, Rect(-5, -5, 3, 3));
    TestBuffer expected(Coord2D(10, 10), bgra(0, 0, 0, 0));
    // The two edges meet at (2, 2), which makes five pixels in all.
    for (int i = 0; i <= 2; ++i)
    {
        expected.at(i, 2) = bgra(1, 2, 3, 4);  // bottom row
        expected.at(2, i) = bgra(1, 2, 3, 4);  // right column
    }
    EXPECT_EQ(buf.pixels(), expected.pixels());
}

struct OutlineCase
{
    const char* name;
    Rect        r;
    int         lit;  // pixels drawn in a 10 x 10 buffer
};

void PrintTo(const OutlineCase& c, std::ostream* os) { *os << c.name; }

class OutlineRectCases : public ::testing::TestWithParam<OutlineCase>
{
};

TEST_P(OutlineRectCases, DrawsTheClippedEdgesOnly)
{
    TestBuffer  buf(Coord2D(10, 10), bgra(0, 0, 0, 0));
    OutlineRect outline;
    outline.set_color(bgra(0, 255, 0, 255));
    outline.draw(buf, GetParam().r);
    int lit = 0;
    for (const auto& p : buf.pixels()) { lit += (p == bgra(0, 255, 0, 255)) ? 1 : 0; }
    EXPECT_EQ(lit, GetParam().lit);
    // The count sees only pixels inside the buffer; the guards reveal writes around it.
    EXPECT_TRUE(buf.guards_intact());
}

// Corners belong to two edges but count once: Inside is 4 x 3, so 2 * 4 + 2 * 3 - 4 = 10, and
// WholeBuffer gives 4 * 10 - 4 = 36. With one row or column, opposite edges coincide. Surrounding
// has its edges at -1 and 10, just off the buffer. For Huge, the width INT_MAX - INT_MIN does not
// fit an int, so clipping cannot rest on that difference.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutlineRectCases,
    ::testing::Values(OutlineCase{"Inside", Rect(1, 1, 5, 4), 10},
                      OutlineCase{"WholeBuffer", Rect(0, 0, 10, 10), 36},
                      OutlineCase{"SinglePixel", Rect(3, 3, 4, 4), 1},
                      OutlineCase{"OneColumn", Rect(3, 2, 4, 6), 4},
                      // Wholly outside: nothing, not row or column 0.
                      OutlineCase{"LeftOfBuffer", Rect(-10, 2, -5, 4), 0},
                      OutlineCase{"AboveBuffer", Rect(2, -10, 5, -5), 0},
                      OutlineCase{"RightOfBuffer", Rect(12, 2, 15, 4), 0},
                      OutlineCase{"BelowBuffer", Rect(2, 12, 5, 15), 0},
                      OutlineCase{"Surrounding", Rect(-1, -1, 11, 11), 0},
                      OutlineCase{"Huge", Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictureDrawableTpl, IsABufferAndAPicture)
{
    PictureDrawableTpl<AlphaPicData24> drawable(Coord2D(3, 2));
    EXPECT_EQ(drawable.get_size(), Coord2D(3, 2));
    EXPECT_EQ(drawable.get_nbr_pix(), 6u);
    pengui_fnc_fill_buffer(drawable, bgra(1, 2, 3, 128));
    PicDataInterface& data = drawable.do_use_pic_data();
    EXPECT_EQ(data.get_size(), Coord2D(3, 2));
    TestBuffer buf(Coord2D(3, 2), bgra(0, 0, 0, 7));
    data.blit(Rect(0, 0, 3, 2), buf, Rect(0, 0, 3, 2));
    // The drawable's alpha counts: half of each channel, fourth byte kept.
    EXPECT_EQ(buf.at(2, 1), bgra(0, 1, 1, 7));

    PictureDrawableTpl<PicData24> opaque(Coord2D(2, 2));
    pengui_fnc_fill_buffer(opaque, bgra(9, 8, 7, 6));
    // The target is 3 wide but the source only 2, so column 2 keeps the pixels of the earlier
    // blit. Without alpha, the fourth byte is copied too: 6 replaces 7.
    opaque.do_use_pic_data().blit(Rect(0, 0, 3, 2), buf, Rect(0, 0, 2, 2));
    EXPECT_EQ(buf.at(1, 1), bgra(9, 8, 7, 6));
    EXPECT_EQ(buf.at(2, 1), bgra(0, 1, 1, 7));
}

TEST(PictureDrawableTpl, EmptyDrawableTouchesNothing)
{
    // A negative side counts as empty just like a zero one: -3 x 4 must give 0 pixels, not -12
    // turned into a huge unsigned count.
    for (const Coord2D& size : {Coord2D(0, 0), Coord2D(0, 5), Coord2D(-3, 4)})
    {
        PictureDrawableTpl<PicData24> drawable(size);
        EXPECT_EQ(drawable.get_data_ptr(), nullptr);
        EXPECT_EQ(drawable.get_nbr_pix(), 0u);
        // The drawable has a null data pointer, so each call up to the rotation must stop before
        // writing any pixel, although its rectangle is not empty.
        pengui_fnc_fill_buffer(drawable, bgra(1, 1, 1, 1));
        OutlineRect outline;
        outline.draw(drawable, Rect(0, 0, 5, 5));
        PicSet pics(Coord2D(4, 4), 2);
        pics._a24.blit(Rect(0, 0, 4, 4), drawable, Rect(0, 0, 4, 4));
        pics._a24.do_blit_subpix_alpha(0.5f, 0.5f, Coord2D(4, 4), drawable, Rect(0, 0, 4, 4), 1.f);
        pics._a24.blit_rotate(0.5f, 0.5f, Coord2D(4, 4), 1.f, drawable, Rect(0, 0, 4, 4));
        TestBuffer buf(Coord2D(4, 4));
        const auto before = buf.pixels();
        // Now the empty drawable is the source, and the buffer must stay as it was.
        drawable.do_use_pic_data().blit(Rect(0, 0, 4, 4), buf, Rect(0, 0, 4, 4));
        EXPECT_EQ(buf.pixels(), before);
    }
}

TEST(PengUiFnc, FillWritesAllFourBytesEverywhere)
{
    TestBuffer buf(Coord2D(5, 3));
    pengui_fnc_fill_buffer(buf, bgra(1, 2, 3, 4));
    // 5 x 3 gives 15 pixels, and the comparison includes the fourth byte.
    EXPECT_EQ(buf.pixels(), std::vector<AlphaRGB>(15, bgra(1, 2, 3, 4)));
    EXPECT_TRUE(buf.guards_intact());
}

TEST(Picture, DrawingAllocatesNothing)
{
    PicSet      pics(Coord2D(16, 16), 4);
    Picture     pic;
    TestBuffer  buf(Coord2D(16, 16));
    OutlineRect outline;
    pic.set_data(pics._a8);
    pic.set_hot(Coord2D(3, 3));
    // Created after the pictures, the buffer and the hot point are set up, so only the drawing
    // calls below are counted.
    tvx::test::AllocGuard guard;
    pic.blit(Rect(0, 0, 16, 16), buf);
    pic.blit_alpha(Rect(0, 0, 16, 16), buf, 0.5f);
    pic.blit_subpix_alpha(0.5f, 0.5f, Coord2D(16, 16), buf, 0.5f);
    pic.blit_rotate_alpha(0.5f, 0.5f, Coord2D(16, 16), 0.5f, buf, 0.5f);
    outline.draw(buf, Rect(1, 1, 9, 9));
    pengui_fnc_fill_buffer(buf, bgra(0, 0, 0, 0));
    EXPECT_EQ(guard.get_count(), 0u);
}

}  // namespace
}  // namespace pengui
