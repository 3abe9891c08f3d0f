/*
 * Tests the oscilloscope trace renderer from its timing down to single pixels. The fixture
 * connects a probe with fixed values, a scrolling display that counts columns and a clock moved by
 * hand. An update works out how many columns are due, reads the probe and joins the previous pair
 * of edges to the new one, so a flat column needs the same pair twice. Other tests call the column
 * renderer directly, with edges that cross, are not finite or lie outside the buffer.
 */
#include "PicFixture.h"
#include "support/AllocGuard.h"
#include "support/ManualClock.h"

#include "pengui/ctrl/meter/OscilloProbeInterface.h"
#include "pengui/ctrl/meter/OscilloRendererTpl.h"
#include "pengui/ctrl/scroll/ScrScrollDispTpl.h"
#include "pengui/pic/PicData24.h"
#include "pengui/pic/PictureDrawableTpl.h"
#include "pengui/pic/TrapezSubPixColRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace pengui::test
{
namespace
{

using Disp     = ScrScrollDispTpl<PictureDrawableTpl<PicData24>>;
using Renderer = OscilloRendererTpl<PixBlenderOpaque>;
using Col      = Renderer::ColRenderer;

class FakeProbe : public OscilloProbeInterface
{
public:
    float upper     = 0;
    float lower     = 0;
    int   nbr_get   = 0;
    int   nbr_reset = 0;

protected:
    void do_reset() override { ++nbr_reset; }
    void do_get_min_max(float& u, float& l) override
    {
        // The pair stays the same until a test changes it; a reset is counted but does not clear
        // it.
        ++nbr_get;
        u = upper;
        l = lower;
    }
};

// Counts the scrolls it is asked for.
class CountingDisp : public Disp
{
public:
    using Disp::Disp;
    int nbr_scroll = 0;

protected:
    void do_scroll(int n) override
    {
        // Adds columns, not calls: a scroll by 4 counts 4. The base call still has to move the
        // display, as the tests read its buffer.
        nbr_scroll += n;
        Disp::do_scroll(n);
    }
};

const AlphaRGB BLACK = bgra(0, 0, 0, 0);

// The product's scope: 100 x 100 with margins of 10, black, a white full-intensity trace of
// thickness 1 at 8 columns per second (a period of 0.125 s).
class OscilloFixture : public ::testing::Test
{
protected:
    // The renderer is not handed the clock, so the clock is declared first and is in place before
    // the renderer is built.
    tvx::test::ManualClock clock{512.0};
    FakeProbe              probe;
    CountingDisp           disp{Coord2D(100, 100), Rect(-10, -10, 10, 10)};
    Renderer               rend;

    static constexpr double PERIOD = 0.125;

    void SetUp() override
    {
        rend.set_probe(probe);
        rend.set_scrolling_dev(disp);
        rend.set_scrolling_speed(8);
    }

    // Updates, and answers the back buffer column the first new column was drawn into.
    int update()
    {
        // Read before the update, because drawing moves the offset on.
        Coord2D ofs;
        disp.get_drawing_offset(ofs);
        rend.update_display();
        return ofs.x;
    }

    // Row y of the display in back buffer column x.
    AlphaRGB& pix(int x, int y)
    {
        // Display row 0 lies below a top margin of 10 rows, so y may run from -10 to 109, while x
        // is already a buffer column.
        RenderingBufferInterface& back = disp.use_back_buffer();
        return back.get_data_ptr()[(y + 10) * back.get_size().x + x];
    }

    // Draws the same pair twice, so that the second column is flat; answers its column.
    int flat_column(float upper, float lower)
    {
        // The first update leads from the old pair to this one. One period later a single column
        // is due, from this pair to itself.
        probe.upper = upper;
        probe.lower = lower;
        update();
        clock.advance(PERIOD);
        return update();
    }
};

struct GammaCase
{
    int index;
    int value;
};

TEST(OscilloGamma, EntriesFollowThePowerCurve)
{
    const uint8_t* table = OscilloGamma::use_table();
    // The curve is 256 x (i / 256)^0.7, rounded and capped at 255: entry 1 gives 5.28, thus 5, and
    // entry 128 gives 157.6, thus 158.
    for (const GammaCase& c : {GammaCase{0, 0}, GammaCase{1, 5}, GammaCase{64, 97},
                               GammaCase{128, 158}, GammaCase{255, 255}})
    {
        EXPECT_EQ(int(table[c.index]), c.value) << c.index;
    }
    for (int i = 1; i < 256; ++i) { EXPECT_GE(table[i], table[i - 1]) << i; }
    // One table for every renderer.
    Renderer a;
    Renderer b;
    EXPECT_EQ(a.use_gamma_table(), table);
    EXPECT_EQ(b.use_gamma_table(), table);
}

TEST_F(OscilloFixture, FirstUpdateAfterRestartDrawsOneColumn)
{
    // There is no earlier drawing to measure from, so one column is drawn whatever the clock says.
    rend.update_display();
    EXPECT_EQ(disp.nbr_scroll, 1);
    EXPECT_EQ(probe.nbr_get, 1);
    EXPECT_EQ(probe.nbr_reset, 1);
}

TEST_F(OscilloFixture, UpdateWithinHalfAPeriodLeavesTheProbeGathering)
{
    rend.update_display();
    clock.advance(0.4 * PERIOD);
    rend.update_display();
    EXPECT_EQ(disp.nbr_scroll, 1);
    EXPECT_EQ(probe.nbr_get, 1);
    EXPECT_EQ(probe.nbr_reset, 1);
    // The time of the last drawing update still counts.
    clock.advance(0.4 * PERIOD);
    // 0.8 of a period has passed since the last column. Had the skipped update moved the time
    // mark, 0.4 would again be too little, and frequent updates would draw nothing at all.
    rend.update_display();
    EXPECT_EQ(disp.nbr_scroll, 2);
}

struct DueCase
{
    const char* name;
    double      periods;
    int         columns;
};

// The elapsed periods are rounded to a whole number of columns, but half a period alone is not
// enough. 0.5 and 2.5 periods are 0.0625 s and 0.3125 s, both exact in binary, so these two
// boundary cases do not hang on rounding errors.
const DueCase DUE_CASES[] = {
    {"ThreeAndAHalfAndMoreGiveFour", 3.6, 4},
    {"TwoAndAHalfRoundUpToThree", 2.5, 3},
    {"JustOverHalfGivesOne", 0.6, 1},
    {"ExactlyHalfGivesNone", 0.5, 0},
    {"TenGiveTen", 10, 10},
};

class OscilloDue : public OscilloFixture, public ::testing::WithParamInterface<DueCase>
{
};

TEST_P(OscilloDue, ColumnsAndScrolls)
{
    rend.update_display();
    const int before = disp.nbr_scroll;
    clock.advance(GetParam().periods * PERIOD);
    rend.update_display();
    EXPECT_EQ(disp.nbr_scroll - before, GetParam().columns);
    // One read comes from the first update and one more if columns are due; ten columns still
    // share a single read.
    EXPECT_EQ(probe.nbr_get, GetParam().columns > 0 || GetParam().periods > 0.5 ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, OscilloDue, ::testing::ValuesIn(DUE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OscilloFixture, ClearBuffersRestartsWithOneColumnFromTheZeroPair)
{
    probe.upper = 40;
    probe.lower = 40;
    rend.update_display();
    // 100 s are 800 periods. Clearing must forget this backlog as well as the pair at 40, so that
    // the next update adds just one column.
    clock.advance(100.0);
    rend.clear_buffers();
    probe.upper = 20;
    probe.lower = 20;
    const int x = update();
    EXPECT_EQ(disp.nbr_scroll, 2);
    // From the zero pair (edges 0 and 1) to (20, 21): the column spans rows 0 to 20.
    EXPECT_NE(pix(x, 0), BLACK);
    EXPECT_NE(pix(x, 20), BLACK);
    EXPECT_EQ(pix(x, 21), BLACK);
}

TEST_F(OscilloFixture, FlatTraceAtZeroLightsRowZeroFully)
{
    const int x = flat_column(0, 0);
    // A single row takes the whole light, so the table gives 255 and each colour becomes (255 x
    // 255) >> 8 = 254.
    EXPECT_EQ(pix(x, 0), bgra(254, 254, 254, 0));  // the fourth byte is not written
    EXPECT_EQ(pix(x, 1), BLACK);
    EXPECT_EQ(pix(x, -1), BLACK);
}

struct SpanCase
{
    const char* name;
    float       brightness;
    int         alpha;
    int         light;  // round(alpha x brightness / 10)
};

const SpanCase SPAN_CASES[] = {
    {"FullIntensity", 1.0f, 255, 26},
    {"DoubleBrightness", 2.0f, 255, 51},
    {"HalfIntensity", 1.0f, 128, 13},
    {"BrightnessSaturates", 100.0f, 255, 255},
};

class OscilloSpan : public OscilloFixture, public ::testing::WithParamInterface<SpanCase>
{
};

// The light is spread over the height of the trace: 255 / 10 = 25.5 is rounded to 26. Brightness
// multiplies it before the cap, so 100 x 255 / 10 = 2550 ends at 255.
TEST_P(OscilloSpan, TenRowsDimTheLightByTen)
{
    const SpanCase& c = GetParam();
    rend.set_brightness(c.brightness);
    rend.set_drawing_color(bgra(200, 100, 50, c.alpha));
    const int x = flat_column(20, 29);  // edges at 20 and 30
    // Repeats the table's formula instead of reading the table. Light 26 gives g = 52, so the blue
    // 200 becomes (200 x 52) >> 8 = 40.
    const int g = int(std::min(std::floor(256.0 * std::pow(c.light / 256.0, 0.7) + 0.5), 255.0));
    const AlphaRGB exp = bgra((200 * g) >> 8, (100 * g) >> 8, (50 * g) >> 8, 0);
    for (int y = 20; y < 30; ++y) { EXPECT_EQ(pix(x, y), exp) << y; }
    EXPECT_EQ(pix(x, 19), BLACK);
    EXPECT_EQ(pix(x, 30), BLACK);
}

INSTANTIATE_TEST_SUITE_P(Cases, OscilloSpan, ::testing::ValuesIn(SPAN_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OscilloFixture, AmpOffsetAndThicknessPlaceTheEdges)
{
    // A negative amp turns the trace over, so the larger value lands on the smaller row. Rows 29
    // to 61 are lit; the lower edge itself is exclusive.
    rend.set_amp(-10);
    rend.set_offset(50);
    rend.set_thickness(3);
    // Upper edge 2 x -10 + 50.5 - 1.5 = 29, lower edge -1 x -10 + 50.5 + 1.5 = 62.
    const int x = flat_column(2, -1);
    EXPECT_EQ(pix(x, 28), BLACK);
    EXPECT_NE(pix(x, 29), BLACK);
    EXPECT_NE(pix(x, 61), BLACK);
    EXPECT_EQ(pix(x, 62), BLACK);
}

struct ClipCase
{
    const char* name;
    float       upper;
    float       lower;
    int         first_lit;  // -1: nothing
    int         last_lit;
};

// With thickness 1 the pair -5, 4 has its edges at -5 and 5, of which rows 0 to 4 remain. The pair
// 95, 120 ends at 121 and is cut after row 99.
const ClipCase CLIP_CASES[] = {
    {"WhollyAbove", -20, -15, -1, -1},
    {"WhollyBelow", 150, 160, -1, -1},
    {"PartlyAboveIsCutAtRowZero", -5, 4, 0, 4},
    {"PartlyBelowIsCutAtTheLastRow", 95, 120, 95, 99},
};

class OscilloClip : public OscilloFixture, public ::testing::WithParamInterface<ClipCase>
{
};

TEST_P(OscilloClip, RowsOutsideTheDisplayStayUntouched)
{
    const ClipCase& c = GetParam();
    const int       x = flat_column(c.upper, c.lower);
    for (int y = -10; y < 110; ++y)  // margin rows included
    {
        const bool lit = (c.first_lit >= 0 && y >= c.first_lit && y <= c.last_lit);
        EXPECT_EQ(pix(x, y) != BLACK, lit) << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OscilloClip, ::testing::ValuesIn(CLIP_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OscilloFixture, StepBetweenUpdatesIsJoinedByStraightLines)
{
    probe.upper = 0;
    probe.lower = 0;
    rend.update_display();
    probe.upper = 40;
    probe.lower = 40;
    Coord2D ofs;
    disp.get_drawing_offset(ofs);
    // Four columns are due, so the edges move 40 / 4 = 10 rows in each. The lower edge lies one
    // row further down, which makes column k cover rows 10 k to 10 k + 10.
    clock.advance(4 * PERIOD);
    rend.update_display();
    // Four columns, each spanning a quarter of the way: the k-th starts at row 10 k.
    for (int k = 0; k < 4; ++k)
    {
        const int x = ofs.x + k;
        if (k > 0) { EXPECT_EQ(pix(x, 10 * k - 1), BLACK) << k; }
        EXPECT_NE(pix(x, 10 * k + 5), BLACK) << k;
        EXPECT_EQ(pix(x, 10 * k + 12), BLACK) << k;
    }
}

// The coverage is the mean, over the width of a column, of the part of row y above the second edge
// less the part above the first. The midpoint sum works out the same integral without a closed
// formula.
TEST(OscilloColumn, CoverageAgreesWithNumericIntegration)
{
    std::mt19937                          gen(71);
    std::uniform_real_distribution<float> pos(-3.0f, 12.0f);
    std::uniform_real_distribution<float> span(0.0f, 6.0f);
    constexpr int                         N = 20000;
    for (int trial = 0; trial < 300; ++trial)
    {
        const float f0 = pos(gen);
        const float f1 = (trial % 5 == 0) ? f0 : pos(gen);  // some horizontal edges
        const float s0 = f0 + span(gen);
        // Flat edges have no slope to divide by, so they get trials of their own. Here s1 may also
        // end above f1, which brings in crossed edges.
        const float s1 = (trial % 7 == 0) ? s0 : f1 + span(gen);
        for (int y = -1; y < 20; ++y)
        {
            double sum = 0;
            for (int i = 0; i < N; ++i)
            {
                const double t = (i + 0.5) / N;
                const double f = f0 + (double(f1) - f0) * t - y;
                const double s = s0 + (double(s1) - s0) * t - y;
                // std::clamp(x, 0.0, 1.0) written out: the tests' code is not optimised, and
                // three calls a clamp cost most of these 126 million steps.
                const double s_lo = (s < 0.0) ? 0.0 : s;
                const double f_lo = (f < 0.0) ? 0.0 : f;
                sum += ((1.0 < s_lo) ? 1.0 : s_lo) - ((1.0 < f_lo) ? 1.0 : f_lo);
            }
            ASSERT_NEAR(Col::coverage(y, f0, s0, f1, s1), sum / N, 1e-6)
                << trial << " row " << y << " edges " << f0 << " " << s0 << " " << f1 << " " << s1;
        }
    }
}

TEST(OscilloColumn, CrossedEdgesNeverReadOutsideTheTable)
{
    Renderer   rend;
    TestBuffer buf(Coord2D(3, 8), bgra(0, 0, 0, 0));
    // Row 2: the lower edge lies above the row, the upper edge enters it: a negative cover.
    ASSERT_LT(Col::coverage(2, 0.0f, 1.0f, 3.0f, 1.5f), 0.0);
    // The first edge enters row 2 at two thirds of the width, while the second stays at 1.5 or
    // less, so the cover is -1/6. It must leave the pixel as it was, not become a negative table
    // index.
    Col::render_column(buf, Coord2D(1, 0), bgra(255, 255, 255, 255), rend, 8, 0.0f, 1.0f, 3.0f,
                       1.5f);
    EXPECT_EQ(buf.at(1, 2), bgra(0, 0, 0, 0));
    EXPECT_TRUE(buf.guards_intact());
}

struct BadEdgeCase
{
    const char* name;
    Coord2D     pos;
    float       f;
    float       s;
};

const BadEdgeCase BAD_EDGE_CASES[] = {
    {"NotANumber", {1, 0}, NAN, 3},           {"Infinite", {1, 0}, -INFINITY, INFINITY},
    {"Huge", {1, 0}, -1e30f, 1e30f},          {"ColumnLeftOfTheBuffer", {-1, 0}, 0, 4},
    {"ColumnRightOfTheBuffer", {3, 0}, 0, 4}, {"RowsPastTheBuffer", {1, 5}, 0, 8},
};

class OscilloBadEdge : public ::testing::TestWithParam<BadEdgeCase>
{
};

// What is drawn is left open; the test asks just that the guards around the buffer survive. In
// RowsPastTheBuffer, 8 rows from row 5 would end at 13 in a buffer of 8.
TEST_P(OscilloBadEdge, StaysInsideTheBuffer)
{
    const BadEdgeCase& c = GetParam();
    Renderer           rend;
    TestBuffer         buf(Coord2D(3, 8), bgra(0, 0, 0, 0));
    Col::render_column(buf, c.pos, bgra(255, 255, 255, 255), rend, 8, c.f, c.s, c.f, c.s);
    EXPECT_TRUE(buf.guards_intact());
}

INSTANTIATE_TEST_SUITE_P(Cases, OscilloBadEdge, ::testing::ValuesIn(BAD_EDGE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OscilloFixture, RefusedSpeedKeepsThePeriod)
{
    // Zero has no finite period, an infinite speed has a period of 0, and the period for 1e-45
    // overflows a float. A refused speed must leave both the old speed and its period in place.
    for (float s : {0.0f, -4.0f, NAN, INFINITY, 1e-45f})
    {
        rend.set_scrolling_speed(s);
        EXPECT_EQ(rend.get_scrolling_speed(), 8.0f) << s;
        EXPECT_EQ(rend.get_column_period(), 0.125f) << s;
    }
}

TEST(OscilloRenderer, WithoutProbeOrDisplayNothingHappens)
{
    tvx::test::ManualClock clock;
    FakeProbe              probe;
    Renderer               rend;
    rend.update_display();
    rend.set_probe(probe);
    // With a probe but no display, the probe must not even be read.
    rend.update_display();
    EXPECT_EQ(probe.nbr_get, 0);
}

TEST_F(OscilloFixture, UpdatesAllocateNothing)
{
    probe.upper = -3;
    probe.lower = 30;
    // Runs before the guard starts, so that work done just once at the first update is not
    // counted.
    rend.update_display();
    tvx::test::AllocGuard guard;
    for (int k = 0; k < 300; ++k)
    {
        // Steps of 1, 2 and 3 periods make 600 columns in 300 updates, so several columns per
        // update are covered too.
        clock.advance(PERIOD * (1 + k % 3));
        probe.upper = float(k % 50);
        probe.lower = float(k % 50 + k % 7);
        rend.update_display();
    }
    rend.clear_buffers();
    rend.update_display();
    EXPECT_EQ(guard.get_count(), 0u);
    EXPECT_GT(disp.nbr_scroll, 300);
}

}  // namespace
}  // namespace pengui::test
