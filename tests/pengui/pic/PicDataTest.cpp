/*
 * Checks the picture classes against tables of worked values and against slow reference drawings
 * made pixel by pixel. The drawing tests fill a TestBuffer, draw into it and compare its pixels,
 * and several also ask whether its guards are intact. Whole positions go through blit, add and
 * multiply, fractional ones through the subpix calls, and turns through the rotation calls. A view
 * is given in picture coordinates: its top left corner is the picture point that appears at buffer
 * pixel (0, 0). A reference must be computed before the draw, since it starts from the buffer's
 * current pixels.
 */
#include "PicFixture.h"

#include "pengui/pic/AlphaPicData24.h"
#include "pengui/pic/AlphaPicData8.h"
#include "pengui/pic/PicData24.h"
#include "pengui/pic/PicData8.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace pengui
{
namespace
{

using test::bgra;
using test::PicSet;
using test::TestBuffer;

enum class Kind
{
    P24,
    P8,
    A24,
    A8
};
enum class DrawOp
{
    BLIT,
    ADD,
    MULTIPLY
};

// One source pixel, as a 1 x 1 picture of the given class.
class OnePixel
{
public:
    // colour: the pixel (24-bit classes) or the palette entry (8-bit classes); alpha: the AlphaP's.
    OnePixel(Kind kind, AlphaRGB colour, int alpha) : _pal(256, colour), _pix24(colour)
    {
        // Index 7 matches _idx. The palette holds 256 copies of the colour, so the lookup finds it
        // at this index as at every other.
        _ap = AlphaP{7, uint8_t(alpha)};
        switch (kind)
        {
        case Kind::P24: _data = std::make_unique<PicData24>(Coord2D(1, 1), &_pix24); break;
        case Kind::P8: _data = std::make_unique<PicData8>(Coord2D(1, 1), &_idx, _pal.data()); break;
        case Kind::A24: _data = std::make_unique<AlphaPicData24>(Coord2D(1, 1), &_pix24); break;
        case Kind::A8:
            _data = std::make_unique<AlphaPicData8>(Coord2D(1, 1), &_ap, _pal.data());
            break;
        }
    }
    const PicDataInterface& get() const { return *_data; }

private:
    std::vector<AlphaRGB>             _pal;
    AlphaRGB                          _pix24;
    unsigned char                     _idx = 7;
    AlphaP                            _ap{};
    // The picture is given the addresses of the members above, so a OnePixel must stay where it
    // was built. Being declared last, the picture is destroyed before the data it was given.
    std::unique_ptr<PicDataInterface> _data;
};

void draw(const PicDataInterface& pic, DrawOp op, const Rect& view, RenderingBufferInterface& buf,
          const Rect& clip)
{
    switch (op)
    {
    case DrawOp::BLIT: pic.blit(view, buf, clip); break;
    case DrawOp::ADD: pic.add(view, buf, clip); break;
    case DrawOp::MULTIPLY: pic.multiply(view, buf, clip); break;
    }
}

struct PixelCase
{
    const char* name;
    Kind        kind;
    DrawOp      op;
    AlphaRGB    src;    // pixel or palette entry
    // Ignored for the other classes; a 24-bit alpha pixel carries its alpha in the fourth byte of
    // src.
    int         alpha;  // of the AlphaP (8-bit alpha class only)
    AlphaRGB    dst;
    AlphaRGB    expected;
};

// googletest finds this function by its name and argument types and prints the case name instead
// of the raw bytes of the struct.
void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.name; }

class PicDataPixel : public ::testing::TestWithParam<PixelCase>
{
};

// Buffer, view and clip are all one pixel, so clipping plays no part and only the arithmetic is
// tested. The add and multiply values can be followed by hand: 200 + 100 is held at 255, and (200
// * 100) >> 8 = 78. With alpha 100 the multiply result is mixed in: 100 + (((78 - 100) * 100) >>
// 8) = 100 - 9 = 91, where truncation would give 92.
TEST_P(PicDataPixel, CombinesAsSpecified)
{
    const PixelCase& c = GetParam();
    OnePixel         pix(c.kind, c.src, c.alpha);
    TestBuffer       buf(Coord2D(1, 1), c.dst);
    draw(pix.get(), c.op, Rect(0, 0, 1, 1), buf, Rect(0, 0, 1, 1));
    EXPECT_EQ(buf.at(0, 0), c.expected);
    EXPECT_TRUE(buf.guards_intact());
}

// The fourth bytes are chosen to be told apart: 128 is the source alpha, while the 9 of the two
// buffer colours shows in the result whether that byte was left alone.
const AlphaRGB WHITE_128 = bgra(255, 255, 255, 128);
const AlphaRGB BLACK     = bgra(0, 0, 0, 9);
const AlphaRGB WHITE     = bgra(255, 255, 255, 9);

// The expected blit values fit two formulas. For Alpha24 both products are shifted separately: at
// alpha 100, 100 over 100 gives ((100 * 100) >> 8) + ((100 * 156) >> 8) = 39 + 60 = 99. For Alpha8
// the difference is shifted: 100 + ((0 * 100) >> 8) = 100. The same split explains 127 + 127 = 254
// against 255 for half white on white. Making the two classes share one formula would change these
// results.
INSTANTIATE_TEST_SUITE_P(
    Table, PicDataPixel,
    ::testing::Values(
        // Half-transparent white: the two alpha classes round differently.
        PixelCase{"Alpha24HalfWhiteOnBlack", Kind::A24, DrawOp::BLIT, WHITE_128, 0, BLACK,
                  bgra(127, 127, 127, 9)},
        PixelCase{"Alpha8HalfWhiteOnBlack", Kind::A8, DrawOp::BLIT, bgra(255, 255, 255, 0), 128,
                  BLACK, bgra(127, 127, 127, 9)},
        PixelCase{"Alpha24HalfWhiteOnWhite", Kind::A24, DrawOp::BLIT, WHITE_128, 0, WHITE,
                  bgra(254, 254, 254, 9)},
        PixelCase{"Alpha8HalfWhiteOnWhite", Kind::A8, DrawOp::BLIT, bgra(255, 255, 255, 0), 128,
                  WHITE, bgra(255, 255, 255, 9)},
        // Whole pixels carry their fourth byte; partial ones leave the buffer's.
        PixelCase{"Alpha24OpaqueWritesFourthByte", Kind::A24, DrawOp::BLIT, bgra(1, 2, 3, 255), 0,
                  BLACK, bgra(1, 2, 3, 255)},
        PixelCase{"Alpha24TransparentDrawsNothing", Kind::A24, DrawOp::BLIT, bgra(1, 2, 3, 0), 0,
                  WHITE, WHITE},
        PixelCase{"Alpha8OpaqueWritesPaletteEntry", Kind::A8, DrawOp::BLIT, bgra(1, 2, 3, 77), 255,
                  BLACK, bgra(1, 2, 3, 77)},
        PixelCase{"Alpha8TransparentDrawsNothing", Kind::A8, DrawOp::BLIT, bgra(1, 2, 3, 77), 0,
                  WHITE, WHITE},
        PixelCase{"Alpha24PartialSourceDarker", Kind::A24, DrawOp::BLIT, bgra(0, 100, 200, 100), 0,
                  bgra(200, 100, 0, 5), bgra(121, 99, 78, 5)},
        PixelCase{"Alpha8PartialSourceDarker", Kind::A8, DrawOp::BLIT, bgra(0, 100, 200, 0), 100,
                  bgra(200, 100, 0, 5), bgra(121, 100, 78, 5)},
        PixelCase{"Opaque24CopiesWholePixel", Kind::P24, DrawOp::BLIT, bgra(1, 2, 3, 4), 0, WHITE,
                  bgra(1, 2, 3, 4)},
        PixelCase{"Opaque8CopiesPaletteEntry", Kind::P8, DrawOp::BLIT, bgra(1, 2, 3, 4), 0, WHITE,
                  bgra(1, 2, 3, 4)},
        PixelCase{"Opaque24AddSaturates", Kind::P24, DrawOp::ADD, bgra(200, 10, 0, 4), 0,
                  bgra(100, 10, 255, 5), bgra(255, 20, 255, 5)},
        PixelCase{"Opaque8Multiply", Kind::P8, DrawOp::MULTIPLY, bgra(200, 255, 0, 4), 0,
                  bgra(100, 255, 255, 5), bgra(78, 254, 0, 5)},
        // Partial alpha: the difference is shifted arithmetically (floor, not truncation).
        PixelCase{"Alpha24AddPartial", Kind::A24, DrawOp::ADD, bgra(200, 0, 0, 100), 0,
                  bgra(100, 0, 0, 5), bgra(160, 0, 0, 5)},
        PixelCase{"Alpha24MultiplyPartial", Kind::A24, DrawOp::MULTIPLY, bgra(200, 0, 0, 100), 0,
                  bgra(100, 50, 0, 5), bgra(91, 30, 0, 5)},
        PixelCase{"Alpha8MultiplyPartial", Kind::A8, DrawOp::MULTIPLY, bgra(200, 0, 0, 7), 100,
                  bgra(100, 50, 0, 5), bgra(91, 30, 0, 5)},
        PixelCase{"Alpha8AddOpaque", Kind::A8, DrawOp::ADD, bgra(200, 0, 1, 7), 255,
                  bgra(100, 0, 1, 5), bgra(255, 0, 2, 5)},
        PixelCase{"Alpha24MultiplyTransparent", Kind::A24, DrawOp::MULTIPLY, bgra(0, 0, 0, 0), 0,
                  WHITE, WHITE}),
    [](const auto& info) { return std::string(info.param.name); });

// A blit of the whole picture at integer offsets, pixel by pixel: each buffer pixel gets what a
// 1 x 1 draw of its picture pixel would give it, every other pixel keeps its value.
std::vector<AlphaRGB> compose_reference(const PicDataInterface& pic, DrawOp op, const Rect& view,
                                        const Rect& clip, TestBuffer& buf)
{
    const Coord2D         bs  = buf.get_size();
    const Coord2D         ps  = pic.get_size();
    // Starts as a copy of the buffer, so pixels skipped below keep their value.
    std::vector<AlphaRGB> ref = buf.pixels();
    for (int by = 0; by < bs.y; ++by)
    {
        for (int bx = 0; bx < bs.x; ++bx)
        {
            // Buffer pixel (0, 0) shows picture point (view.x1, view.y1). With view.x1 = -3,
            // buffer column 5 shows picture column 2, and columns 0 to 2 fall left of the picture.
            const int  px    = view.x1 + bx;
            const int  py    = view.y1 + by;
            // Right and bottom edges are exclusive. An inverted clip or view leaves no pixel that
            // meets both bounds, so nothing is shown. The lower view bound needs no test because
            // bx and by are never negative.
            const bool shown = px < view.x2 && py < view.y2 && px >= std::max(clip.x1, 0) &&
                               px < std::min(clip.x2, ps.x) && py >= std::max(clip.y1, 0) &&
                               py < std::min(clip.y2, ps.y);
            if (!shown) { continue; }
            // The small buffer starts with the value of the target pixel, which add, multiply and
            // partial alpha need as their second operand.
            TestBuffer one(Coord2D(1, 1), ref[size_t(by * bs.x + bx)]);
            draw(pic, op, Rect(px, py, px + 1, py + 1), one, Rect(px, py, px + 1, py + 1));
            ref[size_t(by * bs.x + bx)] = one.at(0, 0);
        }
    }
    return ref;
}

struct KindOp
{
    const char* name;
    // Index for PicSet::get: 0 and 1 are the opaque 24-bit and 8-bit classes, 2 and 3 the alpha
    // ones, as the case names below pair them.
    int         kind;
    DrawOp      op;
};

void PrintTo(const KindOp& c, std::ostream* os) { *os << c.name; }

class PicDataGeometry : public ::testing::TestWithParam<KindOp>
{
};

TEST_P(PicDataGeometry, DrawsOnlyTheVisiblePartOfTheClip)
{
    const PicSet                       pics(Coord2D(13, 9), 42);
    const auto&                        pic = pics.get(GetParam().kind);
    // The fixed seed repeats the same rounds on every run with one standard library. The
    // distributions may map the generator's numbers differently in another library, so a round
    // number is only meaningful on the same build.
    std::mt19937                       gen(7);
    std::uniform_int_distribution<int> coord(-20, 30);
    for (int round = 0; round < 300; ++round)
    {
        TestBuffer buf(Coord2D(11, 7));
        // Views larger than the buffer and clips beyond the picture must still stay inside both.
        const int  vx = coord(gen);
        const int  vy = coord(gen);
        // The width and height are 0 to 50, since coord gives -20 to 30 and 20 is added. Empty
        // views therefore occur, as do views far larger than the 11 x 7 buffer.
        const Rect view(vx, vy, vx + coord(gen) + 20, vy + coord(gen) + 20);
        // The four edges are drawn independently, so the right edge may lie left of the left one.
        // Such a clip must draw nothing.
        const Rect clip(coord(gen), coord(gen), coord(gen), coord(gen));
        const auto ref = compose_reference(pic, GetParam().op, view, clip, buf);
        draw(pic, GetParam().op, view, buf, clip);
        ASSERT_EQ(buf.pixels(), ref) << "round " << round;
        ASSERT_TRUE(buf.guards_intact());
    }
}

INSTANTIATE_TEST_SUITE_P(AllClasses, PicDataGeometry,
                         ::testing::Values(KindOp{"Opaque24Blit", 0, DrawOp::BLIT},
                                           KindOp{"Opaque8Add", 1, DrawOp::ADD},
                                           KindOp{"Opaque8Multiply", 1, DrawOp::MULTIPLY},
                                           KindOp{"Alpha24Blit", 2, DrawOp::BLIT},
                                           KindOp{"Alpha24Multiply", 2, DrawOp::MULTIPLY},
                                           KindOp{"Alpha8Blit", 3, DrawOp::BLIT},
                                           KindOp{"Alpha8Add", 3, DrawOp::ADD}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PicDataInterface, ViewOutsideClipTouchesNothing)
{
    const PicSet pics(Coord2D(8, 8), 3);
    for (int k = 0; k < PicSet::NBR_KINDS; ++k)
    {
        TestBuffer buf(Coord2D(8, 8));
        const auto before = buf.pixels();
        // The clip lies wholly beyond the 8 x 8 picture.
        pics.get(k).blit(Rect(0, 0, 8, 8), buf, Rect(20, 20, 30, 30));
        // Here the clip covers the picture, but the view shows only the columns -8 to -1, left of
        // it.
        pics.get(k).add(Rect(-8, 0, 0, 8), buf, Rect(0, 0, 8, 8));
        EXPECT_EQ(buf.pixels(), before);
    }
}

// Records which path the public fractional operations take.
class PathSpy : public PicData24
{
public:
    using PicData24::PicData24;
    // The overridden methods are const, so the records they write have to be mutable.
    mutable std::vector<std::string> calls;
    mutable Rect                     last_view;
    mutable float                    last_x = 0;

    // Records first and then forwards to the base class. The call is virtual, so a blit made from
    // inside PicData24 is recorded here too; that is how the test sees both names in order.
    void blit(const Rect& view, RenderingBufferInterface& buf, const Rect& clip) const override
    {
        calls.push_back("blit");
        last_view = view;
        PicData24::blit(view, buf, clip);
    }
    void do_blit_subpix(float x, float y, const Coord2D& size, RenderingBufferInterface& buf,
                        const Rect& clip) const override
    {
        calls.push_back("do_blit_subpix");
        last_x = x;
        PicData24::do_blit_subpix(x, y, size, buf, clip);
    }
};

TEST(PicDataInterface, WholePositionsTakeTheIntegerPath)
{
    const AlphaRGB pix[4]{bgra(1, 1, 1, 1), bgra(2, 2, 2, 2), bgra(3, 3, 3, 3), bgra(4, 4, 4, 4)};
    PathSpy        spy(Coord2D(2, 2), pix);
    TestBuffer     buf(Coord2D(4, 4));

    spy.blit_subpix(3.0f, -2.0f, Coord2D(4, 4), buf, Rect(0, 0, 2, 2));
    EXPECT_EQ(spy.calls, std::vector<std::string>{"blit"});
    // The view is built from the position and the 4 x 4 size: columns 3 to 3 + 4 = 7 and rows -2
    // to -2 + 4 = 2.
    EXPECT_EQ(spy.last_view, Rect(3, -2, 7, 2));

    spy.calls.clear();
    // One fractional coordinate is enough to leave the integer path, even though y is still whole.
    spy.blit_subpix(3.01f, -2.0f, Coord2D(4, 4), buf, Rect(0, 0, 2, 2));
    // The opaque class then rounds down: column 3.
    EXPECT_EQ(spy.calls, (std::vector<std::string>{"do_blit_subpix", "blit"}));
    EXPECT_EQ(spy.last_x, 3.01f);
    EXPECT_EQ(spy.last_view, Rect(3, -2, 7, 2));
}

TEST(PicDataInterface, OpaqueFractionalBlitRoundsDown)
{
    const PicSet pics(Coord2D(6, 6), 11);
    for (int k : {0, 1})
    {
        TestBuffer a(Coord2D(5, 5));
        TestBuffer b(Coord2D(5, 5));
        // Rounding down turns -1.01 into -2, where truncation would give -1, and 0.5 into 0. That
        // is the view from (-2, 0) to (3, 5) drawn into the other buffer. The columns left of the
        // picture match only because both buffers start with the same contents.
        pics.get(k).blit_subpix(-1.01f, 0.5f, Coord2D(5, 5), a, Rect(0, 0, 6, 6));
        pics.get(k).blit(Rect(-2, 0, 3, 5), b, Rect(0, 0, 6, 6));
        EXPECT_EQ(a.pixels(), b.pixels());
        // Their alpha variant ignores the alpha.
        TestBuffer c(Coord2D(5, 5));
        pics.get(k).do_blit_subpix_alpha(-1.01f, 0.5f, Coord2D(5, 5), c, Rect(0, 0, 6, 6), 0.2f);
        EXPECT_EQ(c.pixels(), b.pixels());
    }
}

TEST(PicDataInterface, FractionalPathAtWholePositionLosesOneStep)
{
    const AlphaRGB white = bgra(255, 255, 255, 255);
    const AlphaP   ap{0, 255};
    const AlphaRGB pal[1]{white};
    AlphaPicData24 a24(Coord2D(1, 1), &white);
    AlphaPicData8  a8(Coord2D(1, 1), &ap, pal);
    // The casts give both list elements one type, which the range-based loop needs to deduce its
    // list.
    for (const PicDataInterface* pic :
         {static_cast<const PicDataInterface*>(&a24), static_cast<const PicDataInterface*>(&a8)})
    {
        TestBuffer frac(Coord2D(1, 1), bgra(0, 0, 0, 0));
        // Calling the do_ method directly skips the choice of path that blit_subpix makes, so the
        // weights are used even at a whole position. Full weight is 256 but full alpha only 255,
        // so the product never quite reaches 2^16 and white arrives as 254.
        pic->do_blit_subpix_alpha(0.f, 0.f, Coord2D(1, 1), frac, Rect(0, 0, 1, 1), 1.f);
        EXPECT_EQ(frac.at(0, 0), bgra(254, 254, 254, 0));  // (255 * 255 * 256) >> 16
        TestBuffer whole(Coord2D(1, 1), bgra(0, 0, 0, 0));
        pic->blit_subpix(0.f, 0.f, Coord2D(1, 1), whole, Rect(0, 0, 1, 1));
        // The integer path copies an opaque pixel whole, fourth byte included, so nothing is lost.
        EXPECT_EQ(whole.at(0, 0), bgra(255, 255, 255, 255));
    }
}

// At y = -2 the first two of the four buffer rows lie above the picture, which leaves two rows
// starting at picture row 0. In x the picture is entered at column 3, and the clip is wide enough
// for all four columns.
TEST(PicDataInterface, FractionalClipperKeepsTheSinglePrecisionFraction)
{
    PicDataInterface::ClipperSubpix cs;
    cs.x     = 3.01f;
    cs.y     = -2.0f;
    cs.size  = Coord2D(4, 4);
    cs.clip  = Rect(0, 0, 20, 20);
    cs.buf_w = 4;
    cs.buf_h = 4;
    ASSERT_TRUE(PicDataInterface::clip(cs));
    EXPECT_EQ(cs.kx, 0);
    EXPECT_EQ(cs.ky, 2);
    EXPECT_EQ(cs.sx, 3);
    EXPECT_EQ(cs.sy, 0);
    // Written as a subtraction because 3.01f is already rounded: taking 3 away gives a value
    // slightly different from the literal 0.01f, and the comparison is exact.
    EXPECT_EQ(cs.fx, 3.01f - 3.f);
    EXPECT_EQ(cs.fy, 0.f);
    EXPECT_EQ(cs.width, 4);
    EXPECT_EQ(cs.height, 2);
}

// The bilinear blit evaluated pixel by pixel from the weights w00 ... w11; neighbours outside
// the clip contribute nothing. x and y are multiples of 1/64 so that x + column stays exact.
std::vector<AlphaRGB> subpix_reference(const PicSet& pics, int kind, float x, float y,
                                       const Rect& clip, float alpha, TestBuffer& buf)
{
    const auto&           pic = pics.get(kind);
    const Coord2D         ps  = pic.get_size();
    // For the two alpha classes copy also fills the fourth byte with the pixel's alpha, which the
    // loop below reads as s.a.
    std::vector<AlphaRGB> colour(size_t(ps.x * ps.y));
    pic.copy(colour.data());
    const Rect  c(std::max(clip.x1, 0), std::max(clip.y1, 0), std::min(clip.x2, ps.x),
                  std::min(clip.y2, ps.y));
    // Alpha becomes a whole number from 0 to 256. Values below 0 give 0, values above 1 give 256,
    // and 0.5 gives 128.
    const int   a   = std::clamp(int(std::floor(256.f * alpha)), 0, 256);
    const float fx  = x - std::floor(x);
    const float fy  = y - std::floor(y);
    // Each product is rounded down and w00 takes what remains, so the four weights add up to
    // exactly a. With fx = 0.5, fy = 0.25 and a = 256: w11 = 32, w01 = 64 - 32 = 32, w10 = 128 -
    // 32 = 96 and w00 = 256 - 160 = 96. Rounding w00 by itself could break that sum.
    const int   w11 = int(std::floor(fx * fy * float(a)));
    const int   w01 = int(std::floor(fy * float(a))) - w11;
    const int   w10 = int(std::floor(fx * float(a))) - w11;
    const int   w00 = a - w10 - w01 - w11;

    std::vector<AlphaRGB> ref = buf.pixels();
    const Coord2D         bs  = buf.get_size();
    for (int by = 0; by < bs.y; ++by)
    {
        for (int bx = 0; bx < bs.x; ++bx)
        {
            // floor and not a cast, so that negative positions also round down: x = -1.5 gives
            // column -2 with a fraction of 0.5.
            const int sx = int(std::floor(x)) + bx;
            const int sy = int(std::floor(y)) + by;
            AlphaRGB& d  = ref[size_t(by * bs.x + bx)];
            int       sum[3]{};
            const int nb[4][3]{
                {sx, sy, w00}, {sx + 1, sy, w10}, {sx, sy + 1, w01}, {sx + 1, sy + 1, w11}};
            for (const auto& n : nb)
            {
                // The sums hold differences from the buffer pixel, so skipping a neighbour leaves
                // its share of the weight with the buffer's own colour and does not darken it.
                if (!c.contains(Coord2D(n[0], n[1]))) { continue; }
                const AlphaRGB s  = colour[size_t(n[1] * ps.x + n[0])];
                // At most 256 * 255 = 65280, also for the four neighbours together, so a sum stays
                // within 255 * 65280 and fits in an int.
                const int      wa = n[2] * s.a;
                sum[0] += (s.b - d.b) * wa;
                sum[1] += (s.g - d.g) * wa;
                sum[2] += (s.r - d.r) * wa;
            }
            // Written only after all four neighbours are summed, since each difference needs the
            // original buffer value. The shift rounds a negative sum down: -1 >> 16 is -1, so a
            // small darkening still takes one step. The fourth byte is left alone.
            d.b = uint8_t(d.b + (sum[0] >> 16));
            d.g = uint8_t(d.g + (sum[1] >> 16));
            d.r = uint8_t(d.r + (sum[2] >> 16));
        }
    }
    return ref;
}

class PicDataFractional : public ::testing::TestWithParam<int>
{
};

// The reference must agree to the last bit, so any change to the rounding or to the weights shows
// up here. Whole positions occur as well and still take the weighted path, because the do_ method
// is called directly.
TEST_P(PicDataFractional, MatchesPerPixelWeights)
{
    const PicSet                          pics(Coord2D(12, 10), 5);
    std::mt19937                          gen(99);
    // Positions are drawn in steps of 1/64, from -20 to 15.
    std::uniform_int_distribution<int>    pos(-20 * 64, 15 * 64);
    std::uniform_int_distribution<int>    coord(-4, 16);
    std::uniform_real_distribution<float> alpha(-0.1f, 1.1f);
    for (int round = 0; round < 400; ++round)
    {
        TestBuffer  buf(Coord2D(9, 8), bgra(round % 256, 100, 200, 33));
        const float x = float(pos(gen)) / 64.f;
        const float y = float(pos(gen)) / 64.f;
        const Rect  clip(coord(gen), coord(gen), coord(gen), coord(gen));
        // Every third round uses exactly 1, which the random range would hardly ever hit; the
        // others run a little below 0 and above 1 to reach the clamping.
        const float a   = (round % 3 == 0) ? 1.f : alpha(gen);
        const auto  ref = subpix_reference(pics, GetParam(), x, y, clip, a, buf);
        // An area larger than the buffer still fills the buffer only.
        const Coord2D size = (round % 2 == 0) ? Coord2D(9, 8) : Coord2D(40, 30);
        pics.get(GetParam()).do_blit_subpix_alpha(x, y, size, buf, clip, a);
        ASSERT_EQ(buf.pixels(), ref) << "round " << round << " at " << x << ", " << y;
        ASSERT_TRUE(buf.guards_intact());
    }
}

INSTANTIATE_TEST_SUITE_P(AlphaClasses, PicDataFractional, ::testing::Values(2, 3),
                         [](const auto& info)
                         { return std::string(info.param == 2 ? "Alpha24" : "Alpha8"); });

TEST(PicDataInterface, FractionalBlitBlendsNeighbourColumns)
{
    // Opaque white column 1 in a black picture at x = 0.01: w10 = floor(0.01f * 256) = 2.
    std::vector<AlphaRGB> pix(4 * 1, bgra(0, 0, 0, 255));
    // Buffer column 0 takes 2/256 of this white pixel as its right neighbour: (255 * 2 * 255) >>
    // 16 = 1. Column 1 takes 254/256 of it: (255 * 254 * 255) >> 16 = 252. Column 2 sees only
    // black pixels.
    pix[1] = bgra(255, 255, 255, 255);
    AlphaPicData24 pic(Coord2D(4, 1), pix.data());
    TestBuffer     buf(Coord2D(3, 1), bgra(0, 0, 0, 0));
    pic.do_blit_subpix(0.01f, 0.f, Coord2D(3, 1), buf, Rect(0, 0, 4, 1));
    const int w10 = 2;
    const int w00 = 254;
    EXPECT_EQ(buf.at(0, 0).r, (255 * w10 * 255) >> 16);
    EXPECT_EQ(buf.at(1, 0).r, (255 * w00 * 255) >> 16);
    EXPECT_EQ(buf.at(2, 0).r, 0);
}

TEST(PicDataInterface, OpaqueClassesDoNotRotate)
{
    const PicSet pics(Coord2D(8, 8), 1);
    for (int k : {0, 1})
    {
        TestBuffer buf(Coord2D(8, 8));
        const auto before = buf.pixels();
        // Position, size and clip would show part of the picture if it were turned, so an
        // unchanged buffer means that the call itself does nothing for these classes.
        pics.get(k).blit_rotate(2.f, 2.f, Coord2D(8, 8), 0.7f, buf, Rect(0, 0, 8, 8));
        pics.get(k).blit_rotate_alpha(2.f, 2.f, Coord2D(8, 8), 0.7f, buf, Rect(0, 0, 8, 8), 0.5f);
        EXPECT_EQ(buf.pixels(), before);
    }
}

TEST(PicDataInterface, QuarterTurnGivesTheWeightedNeighbours)
{
    // 2 x 2 opaque white on black, quarter turn about (5.5, 0.5): buffer pixel (i, j) shows
    // picture point (5.5 - j, 0.5 + i), so fu = fv = 127 and the weights are 65, 64, 64, 63.
    const std::vector<AlphaRGB> white(4, bgra(255, 255, 255, 255));
    AlphaPicData24              pic(Coord2D(2, 2), white.data());
    TestBuffer                  buf(Coord2D(4, 8), bgra(0, 0, 0, 0));
    pic.blit_rotate(5.5f, 0.5f, Coord2D(4, 8), float(std::numbers::pi / 2), buf, Rect(0, 0, 2, 2));
    TestBuffer expected(Coord2D(4, 8), bgra(0, 0, 0, 0));
    // Only neighbours inside the 2 x 2 picture count. Pixel (0, 5) shows point (0.5, 0.5), where
    // all four count: (255 * 256 * 255) >> 16 = 254. Pixel (0, 4) shows (1.5, 0.5), where column 2
    // is missing and 65 + 64 = 129 remains, giving 127. Pixel (1, 6) shows (-0.5, 1.5), where a
    // single weight of 64 is left, giving 63.
    const struct
    {
        int i, j, v;
    } lit[]{{0, 4, 127}, {0, 5, 254}, {0, 6, 126}, {1, 4, 64}, {1, 5, 127}, {1, 6, 63}};
    // The fourth byte stays 0 because weighted drawing does not write it.
    for (const auto& p : lit) { expected.at(p.i, p.j) = bgra(p.v, p.v, p.v, 0); }
    EXPECT_EQ(buf.pixels(), expected.pixels());
    EXPECT_TRUE(buf.guards_intact());
}

// A half turn maps buffer column i to picture column -30 - i, so columns 0 to 7 ask for -30 to -37
// and never meet the picture.
TEST(PicDataInterface, RotationOutsideTheBufferDrawsNothing)
{
    const PicSet pics(Coord2D(8, 8), 2);
    for (int k : {2, 3})
    {
        TestBuffer buf(Coord2D(8, 8));
        const auto before = buf.pixels();
        // A half turn about a point left of the picture puts it at negative columns.
        pics.get(k).blit_rotate(-30.f, 0.f, Coord2D(8, 8), float(std::numbers::pi), buf,
                                Rect(0, 0, 8, 8));
        EXPECT_EQ(buf.pixels(), before);
    }
}

// Exact values are not compared here. The test asks only that pixels well away from the turned
// clip keep their value, for random angles beyond a full turn in both directions and alphas
// outside 0 to 1.
TEST(PicDataInterface, RotationStaysNearTheClipFootprint)
{
    const PicSet                          pics(Coord2D(10, 7), 8);
    std::mt19937                          gen(3);
    std::uniform_real_distribution<float> angle(-7.f, 7.f);
    std::uniform_real_distribution<float> pos(-15.f, 15.f);
    std::uniform_real_distribution<float> alpha(-0.2f, 1.2f);
    std::uniform_int_distribution<int>    coord(-3, 12);
    for (int k : {2, 3})
    {
        for (int round = 0; round < 300; ++round)
        {
            TestBuffer  buf(Coord2D(12, 9));
            const auto  before = buf.pixels();
            const float a      = angle(gen);
            const float x      = pos(gen);
            const float y      = pos(gen);
            const Rect  clip(coord(gen), coord(gen), coord(gen), coord(gen));
            pics.get(k).blit_rotate_alpha(x, y, Coord2D(12, 9), a, buf, clip, alpha(gen));
            ASSERT_TRUE(buf.guards_intact());
            const Rect   c(std::max(clip.x1, 0), std::max(clip.y1, 0), std::min(clip.x2, 10),
                           std::min(clip.y2, 7));
            const auto   after = buf.pixels();
            const double cs    = std::cos(a);
            const double sn    = std::sin(a);
            for (int j = 0; j < 9; ++j)
            {
                for (int i = 0; i < 12; ++i)
                {
                    // Turns the buffer pixel into picture coordinates in double precision. Buffer
                    // pixel (0, 0) maps to (x, y) whatever the angle.
                    const double u = cs * i - sn * j + x;
                    const double v = sn * i + cs * j + y;
                    // two pixels of margin absorb the single-precision stepping
                    const bool far = u < c.x1 - 3 || u > c.x2 + 2 || v < c.y1 - 3 || v > c.y2 + 2 ||
                                     c.is_empty();
                    // The bounds differ because a point also reads its right and lower neighbours:
                    // it can touch the clip from c.x1 - 1 on, but no longer at c.x2. Two pixels of
                    // margin on either side give c.x1 - 3 and c.x2 + 2. With an empty clip every
                    // pixel counts as far.
                    if (far) { ASSERT_EQ(after[size_t(j * 12 + i)], before[size_t(j * 12 + i)]); }
                }
            }
        }
    }
}

TEST(PicDataInterface, CopyAccumulateAndInterpolateFollowTheFormat)
{
    const AlphaRGB      pa[2]{bgra(100, 200, 0, 10), bgra(1, 2, 3, 4)};
    const AlphaRGB      pb[2]{bgra(200, 100, 255, 250), bgra(1, 2, 3, 4)};
    // The entries repeat the first pixels of pa and pb, and their fourth bytes equal the alphas in
    // aa and ab. One set of expected values therefore serves all four classes.
    const AlphaRGB      pal[2]{bgra(100, 200, 0, 10), bgra(200, 100, 255, 250)};
    const unsigned char ia[2]{0, 0};
    const unsigned char ib[2]{1, 0};
    const AlphaP        aa[2]{{0, 10}, {0, 0}};
    const AlphaP        ab[2]{{1, 250}, {0, 0}};
    PicData24           p24a(Coord2D(2, 1), pa), p24b(Coord2D(2, 1), pb);
    PicData8            p8a(Coord2D(2, 1), ia, pal), p8b(Coord2D(2, 1), ib, pal);
    AlphaPicData24      a24a(Coord2D(2, 1), pa), a24b(Coord2D(2, 1), pb);
    AlphaPicData8       a8a(Coord2D(2, 1), aa, pal), a8b(Coord2D(2, 1), ab, pal);

    const struct
    {
        const char*             name;
        const PicDataInterface& a;
        const PicDataInterface& b;
        // Tells whether the class handles the fourth byte. For the opaque classes the output must
        // keep what it held before, hence the marker value 77 below.
        bool                    alpha;
    } rows[]{{"Opaque24", p24a, p24b, false},
             {"Opaque8", p8a, p8b, false},
             {"Alpha24", a24a, a24b, true},
             {"Alpha8", a8a, a8b, true}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.name);
        // t = 0.5: k = 127; 100 -> 200 gives 149, 200 -> 100 gives 150 (arithmetic shift).
        AlphaRGB out[2]{bgra(0, 0, 0, 77), bgra(0, 0, 0, 77)};
        r.a.interpolate(out, r.b, 0.5f);
        // The red channel goes from 0 to 255: (255 * 127) >> 8 = 126. With alpha it goes from 10
        // to 250: 10 + ((240 * 127) >> 8) = 10 + 119 = 129.
        EXPECT_EQ(out[0], bgra(149, 150, 126, r.alpha ? 10 + ((240 * 127) >> 8) : 77));

        AlphaRGB copied[2]{bgra(9, 9, 9, 77), bgra(9, 9, 9, 77)};
        r.b.copy(copied);
        EXPECT_EQ(copied[0], bgra(200, 100, 255, r.alpha ? 250 : 77));

        // Starting from 1 shows that accumulate adds to the output and does not overwrite it. Red
        // reaches 255 + 1 = 256, which would not fit in a byte.
        AlphaRGBInt sum[2]{{1, 1, 1, 1}, {1, 1, 1, 1}};
        r.b.accumulate(sum);
        EXPECT_EQ(sum[0].b, 201);
        EXPECT_EQ(sum[0].g, 101);
        EXPECT_EQ(sum[0].r, 256);
        EXPECT_EQ(sum[0].a, r.alpha ? 251 : 1);
    }
    // Another class or size leaves the output alone.
    AlphaRGB out[2]{bgra(5, 5, 5, 5), bgra(5, 5, 5, 5)};
    // The size matches but the class does not; the next call has the right class and the wrong
    // size.
    p24a.interpolate(out, a24b, 0.5f);
    PicData24 small(Coord2D(1, 1), pb);
    p24a.interpolate(out, small, 0.5f);
    EXPECT_EQ(out[0], bgra(5, 5, 5, 5));
}

TEST(PicDataInterface, DrawingAllocatesNothing)
{
    const PicSet          pics(Coord2D(16, 16), 4);
    TestBuffer            buf(Coord2D(16, 16));
    // 256 entries hold one whole 16 x 16 picture. Both arrays are on the stack, so they add
    // nothing to the count.
    AlphaRGB              out[256];
    AlphaRGBInt           sum[256]{};
    const Rect            clip(0, 0, 16, 16);
    // Declared after the pictures and buffers, so that setting them up is not counted. Anything
    // that allocates must stay above this line.
    tvx::test::AllocGuard guard;
    for (int k = 0; k < PicSet::NBR_KINDS; ++k)
    {
        const auto& p = pics.get(k);
        p.blit(Rect(1, 2, 17, 18), buf, clip);
        p.add(Rect(1, 2, 17, 18), buf, clip);
        p.multiply(Rect(1, 2, 17, 18), buf, clip);
        p.blit_subpix(0.5f, 0.25f, Coord2D(16, 16), buf, clip);
        p.add_subpix(0.5f, 0.25f, Coord2D(16, 16), buf, clip);
        p.multiply_subpix(0.5f, 0.25f, Coord2D(16, 16), buf, clip);
        p.do_blit_subpix_alpha(0.5f, 0.25f, Coord2D(16, 16), buf, clip, 0.5f);
        p.blit_rotate_alpha(3.f, 1.f, Coord2D(16, 16), 0.3f, buf, clip, 0.7f);
        // Interpolating a picture with itself guarantees the same class and size, without which
        // interpolate would leave at once and the check would say little.
        p.interpolate(out, p, 0.3f);
        p.copy(out);
        p.accumulate(sum);
    }
    EXPECT_EQ(guard.get_count(), 0u);
}

}  // namespace
}  // namespace pengui
