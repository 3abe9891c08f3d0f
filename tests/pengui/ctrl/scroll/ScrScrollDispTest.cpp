/*
 * Checks the scrolling display and the control around it by writing colour marks into the back
 * buffer and reading them back, from the buffer itself or from a drawing. The back buffer is a
 * ring of columns with a margin on its left and an overflow on its right. A renderer draws at the
 * current column, scroll() moves that column on, and redraw() shows the columns before it. When
 * the current column reaches the period it returns to 0 and the overflow is copied to the start of
 * the ring. The control's test checks the order of the layers instead.
 */
#include "PicFixture.h"
#include "SolidPic.h"
#include "support/AllocGuard.h"

#include "pengui/win/GraphicMessage.h"
#include "pengui/pic/PicData24.h"
#include "pengui/pic/PictureDrawableTpl.h"
#include "pengui/ctrl/scroll/ScrScrollCtrlTpl.h"
#include "pengui/ctrl/scroll/ScrScrollDispTpl.h"
#include "pengui/win/ShowObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pengui::test
{
namespace
{

using Disp = ScrScrollDispTpl<PictureDrawableTpl<PicData24>>;
using Ctrl = ScrScrollCtrlTpl<Disp>;

// On a 100 x 100 window these margins give a ring of 100 + 10 = 110 columns and an overflow of 10.
// Ring column k lies at back buffer x = 10 + k, and visible row y at 10 + y.
const Rect     MARGIN(-10, -10, 10, 10);
const AlphaRGB FILL = bgra(1, 2, 3, 4);

// A colour per ring column, so that the window's contents name the columns they show.
AlphaRGB mark(int k) { return bgra(k & 0xFF, 0x80, 0x40, 0); }

AlphaRGB& back_pix(Disp& disp, int x, int y)
{
    RenderingBufferInterface& back = disp.use_back_buffer();
    return back.get_data_ptr()[y * back.get_size().x + x];
}

std::vector<AlphaRGB> back_pixels(Disp& disp)
{
    RenderingBufferInterface& back = disp.use_back_buffer();
    const AlphaRGB*           p    = back.get_data_ptr();
    return std::vector<AlphaRGB>(p, p + back.get_size().x * back.get_size().y);
}

// Every back buffer column of the ring and the overflow, all rows, marked by ring index.
void mark_ring(Disp& disp)
{
    const Coord2D size = disp.use_back_buffer().get_size();
    // Starts at 10 to leave the left margin unmarked. On the fixture's display, x = 120 to 129 is
    // the overflow and gets the marks 110 to 119.
    for (int x = 10; x < size.x; ++x)
    {
        for (int y = 0; y < size.y; ++y) { back_pix(disp, x, y) = mark(x - 10); }
    }
}

// The ring columns the window shows, left to right, read from its drawing.
std::vector<int> shown_columns(Disp& disp)
{
    TestBuffer buf(Coord2D(100, 100), bgra(0, 0, 0, 0xEE));
    disp.redraw(Rect(0, 0, 100, 100), buf);
    EXPECT_TRUE(buf.guards_intact());
    std::vector<int> cols;
    for (int x = 0; x < 100; ++x)
    {
        // One row stands for the whole column. The top and bottom rows must agree with it, so a
        // blit that misses rows fails here.
        const AlphaRGB p = buf.at(x, 50);
        EXPECT_EQ(buf.at(x, 0), p) << x;
        EXPECT_EQ(buf.at(x, 99), p) << x;
        // Green 0x80 tells a mark from the filling colours and from the background, which give -1.
        // The ring index is in the blue byte, so marks stay distinct up to 255.
        cols.push_back(p.g == 0x80 ? p.b : -1);
    }
    return cols;
}

std::vector<int> range(int from, int to)  // inclusive
{
    std::vector<int> v;
    for (int k = from; k <= to; ++k) { v.push_back(k); }
    return v;
}

struct BuildCase
{
    const char* name;
    Coord2D     size;
    Rect        margin;
    Coord2D     exp_buf;
    int         exp_period;
    Coord2D     exp_offset;
};

// With the outward margins taken as positive numbers, the period is width + right, the buffer is
// left + period + right by top + height + bottom, and the first offset is (left + width, top). For
// UnevenMargins that is 50 + 5 = 55, then 3 + 55 + 5 = 63 by 2 + 20 + 7 = 29, and (3 + 50, 2).
const BuildCase BUILD_CASES[] = {
    {"ProductScope", {100, 100}, MARGIN, {130, 120}, 110, {110, 10}},
    {"NoMargins", {64, 32}, {0, 0, 0, 0}, {64, 32}, 64, {64, 0}},
    {"UnevenMargins", {50, 20}, {-3, -2, 5, 7}, {63, 29}, 55, {53, 2}},
    // Margins on the wrong side count as none.
    {"InwardMarginsCountAsNone", {50, 20}, {4, 3, -5, -6}, {50, 20}, 50, {50, 0}},
    {"NegativeSizeCountsAsNone", {-5, -5}, {-1, -1, 2, 2}, {5, 3}, 2, {1, 1}},
};

class ScrScrollDispBuild : public ::testing::TestWithParam<BuildCase>
{
};

TEST_P(ScrScrollDispBuild, BackBufferRingAndOffset)
{
    const BuildCase& c = GetParam();
    Disp             disp(c.size, c.margin);
    EXPECT_EQ(disp.use_back_buffer().get_size(), c.exp_buf);
    EXPECT_EQ(disp.get_period(), c.exp_period);
    // A start value that no case expects, so an offset left unwritten fails.
    Coord2D ofs(-7, -7);
    disp.get_drawing_offset(ofs);
    EXPECT_EQ(ofs, c.exp_offset);
    EXPECT_EQ(disp.get_height(), std::max(c.size.y, 0));
    // Filled with the initial filling colour, all four bytes 0.
    for (const AlphaRGB& p : back_pixels(disp)) { ASSERT_EQ(p, bgra(0, 0, 0, 0)); }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrScrollDispBuild, ::testing::ValuesIn(BUILD_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

class ScrScrollDispFixture : public ::testing::Test
{
protected:
    Disp disp{Coord2D(100, 100), MARGIN};
};

TEST_F(ScrScrollDispFixture, WindowShowsTheRingBeforeTheCurrentColumn)
{
    disp.enable_prefilling(false);
    mark_ring(disp);
    EXPECT_EQ(disp.get_cur_col(), 100);
    EXPECT_EQ(shown_columns(disp), range(0, 99));
}

TEST_F(ScrScrollDispFixture, WrapFoldsTheOverflowBackInOneBlitThenTwo)
{
    // Prefilling is on by default and would overwrite marks ahead of the current column while
    // scrolling.
    disp.enable_prefilling(false);
    mark_ring(disp);
    // 109 is the last column before the wrap. The window ends at 108, still one unbroken run of
    // the ring.
    disp.scroll(9);
    EXPECT_EQ(disp.get_cur_col(), 109);
    EXPECT_EQ(shown_columns(disp), range(9, 108));

    disp.scroll(1);
    EXPECT_EQ(disp.get_cur_col(), 0);
    // Ring columns 0 to 9 now hold the overflow columns 110 to 119.
    for (int k = 0; k < 10; ++k) { EXPECT_EQ(back_pix(disp, 10 + k, 50), mark(110 + k)) << k; }
    // Rows outside the visible ones are not moved.
    EXPECT_EQ(back_pix(disp, 10, 5), mark(0));
    EXPECT_EQ(back_pix(disp, 10, 115), mark(0));
    EXPECT_EQ(shown_columns(disp), range(10, 109));

    // With the current column at 1 the window is ring 11 to 109 plus ring 0, which takes two runs.
    disp.scroll(1);
    std::vector<int> exp = range(11, 109);
    exp.push_back(110);  // ring column 0 at x = 99, holding what the overflow brought
    EXPECT_EQ(shown_columns(disp), exp);
}

TEST_F(ScrScrollDispFixture, ColumnsDrawnAtTheOffsetScrollIntoViewNewestRight)
{
    disp.set_filling_color(FILL);
    disp.clear_buffers();
    // 250 columns, each drawn at drawing x = 0 over the visible rows, as a renderer does.
    for (int k = 0; k < 250; ++k)
    {
        Coord2D ofs;
        disp.get_drawing_offset(ofs);
        for (int y = 0; y < 100; ++y) { back_pix(disp, ofs.x, ofs.y + y) = mark(k); }
        // The window ends just before the current column, so a column comes into view once the
        // scroll has passed it. The 250 steps wrap three times.
        disp.scroll(1);
    }
    EXPECT_EQ(shown_columns(disp), range(150, 249));
}

TEST_F(ScrScrollDispFixture, SpillBeyondTheNewestColumnSurvivesTheWrap)
{
    // Drawing x = 5 of the column drawn when 3 scrolls remain before the wrap lands in the
    // overflow and must come back at ring column 2.
    disp.scroll(7);
    Coord2D ofs;
    disp.get_drawing_offset(ofs);
    // The current column is 107, so this lands at ring 112, the overflow's column 2, in row 10 +
    // 40 = 50. Prefilling clears 10 columns ahead and so misses it.
    back_pix(disp, ofs.x + 5, ofs.y + 40) = mark(77);
    disp.scroll(3);
    EXPECT_EQ(back_pix(disp, 10 + 2, 50), mark(77));
}

TEST_F(ScrScrollDispFixture, PrefillingClearsTheColumnAheadInVisibleRowsOnly)
{
    mark_ring(disp);
    disp.set_filling_color(FILL);
    // The cleared column lies as far ahead as the right margin is wide, so spill already drawn
    // nearer than that stays in place.
    disp.scroll(1);  // ring column 100 + 10
    for (int y = 0; y < 120; ++y)
    {
        const bool visible = (y >= 10 && y < 110);
        EXPECT_EQ(back_pix(disp, 120, y), visible ? FILL : mark(110)) << y;
    }
    EXPECT_EQ(back_pix(disp, 121, 50), mark(111));
}

TEST_F(ScrScrollDispFixture, ZeroOrNegativeScrollChangesNothing)
{
    mark_ring(disp);
    // The whole buffer is compared, since prefilling is on and a step taken by mistake would also
    // clear a column.
    const std::vector<AlphaRGB> before = back_pixels(disp);
    for (int n : {0, -3})
    {
        disp.scroll(n);
        EXPECT_EQ(disp.get_cur_col(), 100);
        EXPECT_EQ(back_pixels(disp), before);
    }
}

TEST_F(ScrScrollDispFixture, ClearFillsEverythingAndKeepsTheColumn)
{
    mark_ring(disp);
    disp.scroll(3);
    disp.set_filling_color(FILL);
    disp.clear_buffers();
    for (const AlphaRGB& p : back_pixels(disp)) { ASSERT_EQ(p, FILL); }
    EXPECT_EQ(disp.get_cur_col(), 103);
}

TEST_F(ScrScrollDispFixture, RedrawIsClippedToTheRectangle)
{
    disp.enable_prefilling(false);
    mark_ring(disp);
    disp.scroll(12);  // two blits: ring 12 to 109, then 0 and 1
    TestBuffer buf(Coord2D(10, 20), bgra(0, 0, 0, 0xEE));
    disp.redraw(Rect(95, 40, 105, 60), buf);
    EXPECT_TRUE(buf.guards_intact());
    for (int x = 0; x < 10; ++x)
    {
        const int frame_x = 95 + x;
        AlphaRGB  exp     = bgra(0, 0, 0, 0xEE);
        // Ring 12 to 109 fills frame x 0 to 97, so 95 to 97 show 107 to 109. Then 98 and 99 show
        // 110 and 111, which the wrap copied to ring 0 and 1. From 100 on the background stays.
        if (frame_x < 98) { exp = mark(12 + frame_x); }
        else if (frame_x < 100) { exp = mark(110 + frame_x - 98); }
        EXPECT_EQ(buf.at(x, 0), exp) << x;
        EXPECT_EQ(buf.at(x, 19), exp) << x;
    }
}

TEST(ScrScrollDispEmpty, RingWithoutColumnsNeitherScrollsNorDraws)
{
    // Width 0 and right margin 0 give a period of 0, and a column taken modulo that would be a
    // division by zero.
    Disp disp(Coord2D(0, 10), Rect(-2, -2, 0, 2));
    EXPECT_EQ(disp.get_period(), 0);
    disp.scroll(5);
    EXPECT_EQ(disp.get_cur_col(), 0);
    TestBuffer buf(Coord2D(4, 4));
    disp.redraw(Rect(0, 0, 4, 4), buf);
    EXPECT_TRUE(buf.guards_intact());
    EXPECT_EQ(buf.at(0, 0), bgra(10, 20, 30, 40));
}

TEST_F(ScrScrollDispFixture, ScrollAndRedrawAllocateNothing)
{
    TestBuffer buf(Coord2D(100, 100));
    // One scroll and one redraw run before the guard starts, so work done once is not counted. The
    // 500 counted steps pass the wrap five times and so include the copy and the drawing in two
    // runs.
    disp.scroll(1);
    disp.redraw(Rect(0, 0, 100, 100), buf);
    tvx::test::AllocGuard guard;
    for (int k = 0; k < 500; ++k)
    {
        disp.scroll(1);
        disp.redraw(Rect(0, 0, 100, 100), buf);
    }
    disp.clear_buffers();
    EXPECT_EQ(guard.get_count(), 0u);
}

TEST(ScrScrollCtrl, GraduationThenDisplayThenScreen)
{
    const AlphaRGB green = bgra(0, 255, 0, 0);
    const AlphaRGB white = bgra(255, 255, 255, 0);
    Ctrl           ctrl(Coord2D(100, 100), MARGIN);
    ctrl.refresh_coord(Coord2D(20, 30));
    ShowObject show(Rect(0, 0, 0, 0), true);
    ctrl.send_message(show);
    Disp& disp = ctrl.use_disp_tpl();
    EXPECT_EQ(&ctrl.use_display(), &disp);
    disp.set_filling_color(FILL);
    disp.clear_buffers();

    // The hot point makes this picture cover frame (-10, -10) to (110, 110), a border of 10 around
    // the display. The screen picture covers frame (0, 0) to (10, 10).
    SolidPic graduation(Coord2D(120, 120), green, Coord2D(10, 10));
    SolidPic screen(Coord2D(10, 10), white, Coord2D(0, 0));
    ctrl.set_graduation_pic(graduation.pic);
    ctrl.set_screen_pic(screen.pic);

    // The buffer shows frame (-10, -10) to (110, 110).
    auto draw = [&]
    {
        TestBuffer buf(Coord2D(120, 120), bgra(0, 0, 0, 0xEE));
        Redraw     m(buf, Rect(10, 20, 130, 140));
        EXPECT_EQ(ctrl.send_message(m), 0);
        // In frame coordinates these are (-5, -5), outside the display, (5, 5), under the screen
        // picture, and (50, 50), where the display hides the graduation.
        return std::vector<AlphaRGB>{buf.at(5, 5), buf.at(15, 15), buf.at(60, 60)};
    };
    EXPECT_EQ(draw(), (std::vector<AlphaRGB>{green, white, FILL}));
    ctrl.remove_screen_pic();
    EXPECT_EQ(draw(), (std::vector<AlphaRGB>{green, FILL, FILL}));
    ctrl.remove_graduation_pic();
    EXPECT_EQ(draw(), (std::vector<AlphaRGB>{bgra(0, 0, 0, 0xEE), FILL, FILL}));
    ctrl.set_screen_pic(screen.pic);
    EXPECT_TRUE(ctrl.has_screen_pic());
    EXPECT_FALSE(ctrl.has_graduation_pic());
}

}  // namespace
}  // namespace pengui::test
