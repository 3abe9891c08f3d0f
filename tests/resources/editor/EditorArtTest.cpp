// The editor's pictures and fonts as the build writes them into the bundle.
#include "editor/ZDMalvarinGui.h"
#include "editorpics/EditorArt.h"
#include "mppi/core/iface/GraphRscMixin.h"
#include "pengui/pic/ApicFile.h"
#include "pengui/text/FontFactory.h"
#include "pengui/text/FontInterface.h"
#include "pengui/win/RenderingBufferInterface.h"
#include "pengui/text/TextFrame.h"
#include "sys/ResourceManager.h"
#include "sys/VarMac.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

// One picture read back from the bundle, with the hot point of its table row.
struct Pic
{
    std::string          name;
    uint32_t             type  = 0;
    int32_t              depth = 0;
    int                  w     = 0;
    int                  h     = 0;
    // The hot point, in pixels from the picture's top left corner, is the pixel that lies on the
    // control's position: pixel (x, y) is drawn at (x - hx, y - hy) from it. It may lie outside
    // the picture, as the negative values in the table show.
    int                  hx    = 0;
    int                  hy    = 0;
    // Rows from the top, each from the left; the tests read the four bytes of a pixel as blue,
    // green, red and alpha.
    std::vector<uint8_t> bgra;

    // Counts on four bytes per pixel and checks no bounds, so x must stay below w and y below h.
    // In a picture 12 wide, pixel (3, 2) starts at byte (2 * 12 + 3) * 4 = 108.
    const uint8_t* at(int x, int y) const { return &bgra[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
};

class EditorArt : public ::testing::Test
{
protected:
    // Runs once before the first test of each suite, the derived fixtures' suites included. Both
    // settings are process-wide and must stand before any picture or font is loaded, since the
    // tests name these without a path.
    static void SetUpTestSuite()
    {
        sys::VarMac::use_instance().set_plugin_path(TVX_BUNDLE_DIR);
        sys::ResourceManager::use_instance().set_resource_method(
            sys::ResourceManager::ResourceMethod_BUNDLE_INDIVIDUAL_FILES);
    }

    // Linear search by exact name; -1 when the table has no such row.
    static int row_of(const std::string& name)
    {
        for (int i = 0; i < ZDMalvarinGui::NBR_PIC; ++i)
        {
            if (name == ZDMalvarinGui::_pic_ref_arr[i].name) { return i; }
        }
        return -1;
    }

    // Joins the file's pixels with the hot point from the table. A name missing from the table
    // fails the test but does not stop it: the caller gets a picture of size 0 x 0, over which the
    // pixel loops do nothing. EXPECT is used because ASSERT cannot return a value from here.
    static Pic load(const std::string& name)
    {
        Pic p;
        p.name    = name;
        const int row = row_of(name);
        EXPECT_GE(row, 0) << name;
        if (row < 0) { return p; }
        p.hx = ZDMalvarinGui::_pic_ref_arr[row].hot_x;
        p.hy = ZDMalvarinGui::_pic_ref_arr[row].hot_y;
        const pengui::ApicFile file(name.c_str());
        p.type  = file.get_type();
        p.depth = file.get_depth();
        p.w     = file.get_size().x;
        p.h     = file.get_size().y;
        const int bpp = pengui::ApicFile::get_bytes_per_pixel(p.type, p.depth);
        // The pixels are copied because the file object, which gave the pointer, ends with this
        // function while the Pic lives on.
        p.bgra.assign(file.get_image_ptr(), file.get_image_ptr() + size_t(p.w) * size_t(p.h) * size_t(bpp));
        return p;
    }
};

TEST_F(EditorArt, EveryPictureAndBothFontsLoadThroughTheGraphicResources)
{
    mppi::GraphRscMixin rsc;
    // The count is pinned, so a picture added to or taken from the table must be followed here,
    // and in the rows of the spot checks that it shifts.
    ASSERT_EQ(ZDMalvarinGui::NBR_PIC, 405);
    EXPECT_EQ(rsc.graph_rsc_load_pic(ZDMalvarinGui::_pic_ref_arr, ZDMalvarinGui::NBR_PIC), 0);
    EXPECT_EQ(rsc.get_nbr_pic(), 405);
    const char* const font_arr[2] = {"font_04", "font_05"};
    EXPECT_EQ(rsc.graph_rsc_load_font(font_arr, 2), 0);
    EXPECT_NE(rsc.get_font(0), nullptr);
    EXPECT_NE(rsc.get_font(1), nullptr);
    // The index given for a name is its row in the table: the spot checks below expect the same
    // name in row 73.
    EXPECT_EQ(rsc.get_pic_index("kn_37_32"), 73);
}

struct RowCase
{
    int         row;
    const char* name;
    int         hot_x;
    int         hot_y;
};

class EditorArtRows : public EditorArt, public ::testing::WithParamInterface<RowCase>
{
};

TEST_P(EditorArtRows, RowHoldsItsNameAndHotPoint)
{
    const RowCase& c = GetParam();
    // Stops before a row past the end of the table is read.
    ASSERT_LT(c.row, ZDMalvarinGui::NBR_PIC);
    EXPECT_STREQ(ZDMalvarinGui::_pic_ref_arr[c.row].name, c.name);
    EXPECT_EQ(ZDMalvarinGui::_pic_ref_arr[c.row].hot_x, c.hot_x);
    EXPECT_EQ(ZDMalvarinGui::_pic_ref_arr[c.row].hot_y, c.hot_y);
}

// The kn_37 frames fill rows 41 to 168, frame k in row 41 + k. Rows 72 and 73 are both listed
// because the spelling changes between them: three digits up to 031, no padding from 32 on.
INSTANTIATE_TEST_SUITE_P(SpotChecks, EditorArtRows,
                         ::testing::Values(RowCase{0, "fc_01_0", 0, 3}, RowCase{6, "fc_01_p", 1, 4},
                                           RowCase{41, "kn_37_000", 15, 15},
                                           RowCase{72, "kn_37_031", 15, 15},
                                           RowCase{73, "kn_37_32", 15, 15},
                                           RowCase{168, "kn_37_127", 15, 15},
                                           RowCase{183, "os_03", 0, 0},
                                           RowCase{192, "pb_131_0", 0, -1},
                                           RowCase{230, "pb_143_2", -3, -3},
                                           RowCase{302, "sb_01_dwn_0", -2, -381},
                                           RowCase{325, "sw_11_9", -16, -44},
                                           RowCase{384, "sw_42_p", 0, 0},
                                           RowCase{398, "bkg_59", 0, 0},
                                           RowCase{399, "vn_15", -25, 0},
                                           RowCase{404, "vn_16_p", 23, 59}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorArt, SizesAndFormatsAreTheOnesTheEditorNeeds)
{
    struct Size
    {
        const char* name;
        int         w;
        int         h;
    };
    // The four backgrounds tile the 602 x 402 window without gap or overlap: 467 + 135 = 602
    // across, and 61 + 250 + 91 = 61 + 341 = 402 down. The text box test further down relies on
    // these sizes when it picks a background for a window pixel.
    for (const Size& s : {Size{"bkg_56", 602, 61}, Size{"bkg_57", 467, 250}, Size{"bkg_58", 467, 91},
                          Size{"bkg_59", 135, 341}, Size{"os_03", 118, 50}, Size{"pb_148_0", 12, 76},
                          Size{"pb_154_1", 12, 76}, Size{"pb_156_0", 12, 76}, Size{"pb_155_0", 8, 49},
                          Size{"pb_155_1", 8, 49}})
    {
        const Pic p = load(s.name);
        EXPECT_EQ(p.w, s.w) << s.name;
        EXPECT_EQ(p.h, s.h) << s.name;
    }
    // The width is fixed, the height only has a lower bound.
    for (int k = 0; k < 6; ++k)
    {
        const Pic p = load("pl_05_" + std::to_string(k));
        EXPECT_EQ(p.w, 86) << p.name;
        EXPECT_GE(p.h, 77) << p.name;
    }
    for (int i = 0; i < ZDMalvarinGui::NBR_PIC; ++i)
    {
        const pengui::ApicFile f(ZDMalvarinGui::_pic_ref_arr[i].name);
        // os_03 is the one picture expected to be of type 0; every other row must be of type 1.
        const bool             screen = std::string(ZDMalvarinGui::_pic_ref_arr[i].name) == "os_03";
        EXPECT_EQ(f.get_type(), screen ? 0u : 1u) << ZDMalvarinGui::_pic_ref_arr[i].name;
        EXPECT_EQ(f.get_depth(), 24) << ZDMalvarinGui::_pic_ref_arr[i].name;
    }
}

// A control's pictures, each drawn with its hot point on the control's position, and the hit box
// of its styling.
struct CoverCase
{
    // May be empty; the test is then named after the first picture.
    const char*              label;
    std::vector<std::string> pics;
    // Relative to the control's position. x2 and y2 are exclusive: a box from 0 to 36 covers
    // columns 0 to 35.
    int                      x1, y1, x2, y2;
};

// Names of n numbered frames counted from 0, padded with zeros to at least the given digits:
// ("fc_01_", 5) gives fc_01_0 to fc_01_4, and ("pl_03_", 26, 2) gives pl_03_00 to pl_03_25. A
// number that is already longer is not cut.
std::vector<std::string> frames(const std::string& stem, int n, int digits = 1)
{
    std::vector<std::string> v;
    for (int k = 0; k < n; ++k)
    {
        std::string num = std::to_string(k);
        while (int(num.size()) < digits) { num = "0" + num; }
        v.push_back(stem + num);
    }
    return v;
}

// Takes the list by value, so the caller's list stays as it was and a temporary one can be passed
// straight in.
std::vector<std::string> plus(std::vector<std::string> v, std::initializer_list<const char*> more)
{
    v.insert(v.end(), more.begin(), more.end());
    return v;
}

// One case per control styling, with the layers and frames that can appear at its position. Both
// cover tests below run on every case, so a box here has to be reached by the pictures' rectangles
// and must also hold their visible pixels.
std::vector<CoverCase> cover_cases()
{
    std::vector<CoverCase> v = {
        {"kn_01f", plus(frames("kn_01f_", 4), {"kn_01f_p"}), -43, -42, 46, 44},
        {"kn_37", {"kn_37_000", "kn_37_p", "kn_37_s", "kn_37_h"}, -25, -22, 24, 26},
        {"kn_47", {"kn_47", "kn_47_s", "kn_47_h"}, -16, -14, 17, 19},
        {"kn_48", {"kn_48", "kn_48_s", "kn_48_p", "kn_48_h"}, -11, -10, 12, 13},
        {"kn_49", {"kn_49", "kn_49_s", "kn_49_h"}, -15, -14, 16, 16},
        {"fc_01", plus(frames("fc_01_", 5), {"fc_01_p", "fc_01_o"}), -1, -4, 14, 75},
        {"fd_32", {"fd_32", "fd_32_h", "fd_32_s"}, -4, -7, 4, 40},
        {"fd_33", {"fd_33", "fd_33_p", "fd_33_h", "fd_33_s"}, -6, -4, 41, 7},
        {"fd_34", {"fd_34", "fd_34_p", "fd_34_h", "fd_34_s"}, -15, -10, 46, 13},
        {"ff_04", frames("ff_04_", 5), -7, -6, 8, 12},
        {"ff_18", frames("ff_18_", 5), -8, -8, 9, 9},
        {"ff_47", frames("ff_47_", 2), 1, -1, 61, 19},
        {"ff_48", frames("ff_48_", 2), 0, -2, 15, 29},
        {"pb_103", frames("pb_103_", 2), 0, 0, 36, 15},
        {"pb_105", frames("pb_105_", 2), 0, 0, 36, 15},
        {"pb_106", frames("pb_106_", 2), 0, 0, 17, 15},
        {"pb_108", frames("pb_108_", 2), 0, 0, 36, 15},
        {"pb_144", frames("pb_144_", 2), -1, -1, 55, 11},
        {"pb_145", frames("pb_145_", 2), -1, -1, 11, 38},
        {"pb_146", frames("pb_146_", 2), -1, -1, 11, 52},
        {"pb_147", frames("pb_147_", 2), -1, -1, 11, 37},
        {"pb_157", plus(frames("pb_157_", 2), {"pb_157_p"}), 0, 0, 27, 32},
        {"pb_158", frames("pb_158_", 2), -1, -1, 11, 84},
        {"pl_02", frames("pl_02_", 4), -8, -8, 9, 9},
        // The hot points (-1, -1) and (0, 0) start every layer at or right of and below the
        // control's position, so the box's column and row -1 cannot be covered.
        {"pl_03", frames("pl_03_", 26, 2), 0, 0, 55, 29},
        {"pl_04", frames("pl_04_", 4), -36, -19, 51, 23},
        {"sp_07",
         {"sp_07_up_0", "sp_07_up_1", "sp_07_hnd_0", "sp_07_hnd_1", "sp_07_dwn_0", "sp_07_dwn_1"},
         -13, -7, 3, 8},
        {"sw_06", frames("sw_06_", 3), -7, -6, 8, 42},
        {"sw_32", plus(frames("sw_32_", 3), {"sw_32_p"}), 0, 0, 236, 18},
        {"sw_33", plus(frames("sw_33_", 3), {"sw_33_p"}), 0, 0, 47, 16},
        {"sw_34", plus(frames("sw_34_", 8), {"sw_34_p"}), 0, 0, 103, 13},
        {"sw_35", plus(frames("sw_35_", 4), {"sw_35_p"}), 1, 1, 49, 10},
        {"sw_36", plus(frames("sw_36_", 2), {"sw_36_p"}), 3, 1, 45, 9},
        {"sw_37", plus(frames("sw_37_", 2), {"sw_37_p"}), 3, 0, 45, 9},
        {"sw_38", frames("sw_38_", 8), 5, 0, 87, 98},
        {"sw_39", plus(frames("sw_39_", 3), {"sw_39_p"}), 0, 0, 15, 47},
        {"sw_40", plus(frames("sw_40_", 3), {"sw_40_p"}), 13, 1, 46, 10},
        {"sw_41", plus(frames("sw_41_", 2), {"sw_41_p"}), 7, 0, 35, 10},
        {"sw_42", plus(frames("sw_42_", 10), {"sw_42_p"}), 0, 0, 29, 41},
        {"vl_01", {"vl_01_0", "vl_01_p"}, 0, 0, 7, 10},
        {"vr_06", {"vr_06"}, 0, -4, 58, 5},
        {"vr_07", {"vr_07"}, -2, -29, 3, 1},
        {"vn_15", {"vn_15", "vn_15_o", "vn_15_p"}, -23, -59, 51, 1},
        {"vn_16", {"vn_16", "vn_16_o", "vn_16_p"}, -23, -59, 27, 1},
    };
    // Thirteen buttons share one hit box and have three frames each. Their label is left empty, so
    // their tests take the name of frame 0.
    for (int m = 131; m <= 143; ++m)
    {
        const std::string stem = "pb_" + std::to_string(m);
        v.push_back({"", frames(stem + "_", 3), 2, 3, 19, 18});
    }
    return v;
}

class EditorArtCover : public EditorArt, public ::testing::WithParamInterface<CoverCase>
{
};

// Only the outer rectangle of all the pictures together is compared with the box; gaps or
// transparent pixels inside it are not looked at. One picture need not reach alone: kn_37_000 has
// its hot point at (15, 15) and so starts at -15, while the box starts at -25, which another layer
// of the control must cover.
TEST_P(EditorArtCover, PicturesCoverTheHitBox)
{
    const CoverCase& c  = GetParam();
    // Inverted extremes, so that the first picture sets all four edges.
    int              x1 = INT32_MAX, y1 = INT32_MAX, x2 = INT32_MIN, y2 = INT32_MIN;
    for (const std::string& name : c.pics)
    {
        const Pic p = load(name);
        x1          = std::min(x1, -p.hx);
        y1          = std::min(y1, -p.hy);
        x2          = std::max(x2, p.w - p.hx);
        y2          = std::max(y2, p.h - p.hy);
    }
    EXPECT_LE(x1, c.x1);
    EXPECT_LE(y1, c.y1);
    EXPECT_GE(x2, c.x2);
    EXPECT_GE(y2, c.y2);
}

// A control redraws its hit box only: a visible pixel outside it stays behind when the frame
// changes. The needles turn at drawing time; their straight picture is checked elsewhere.
TEST_P(EditorArtCover, PicturesStayInTheHitBox)
{
    const CoverCase& c = GetParam();
    for (const std::string& name : c.pics)
    {
        if (name == "vn_15" || name == "vn_16") { continue; }
        const Pic p   = load(name);
        int       out = 0;
        for (int y = 0; y < p.h; ++y)
        {
            for (int x = 0; x < p.w; ++x)
            {
                // From picture to control coordinates: with the hot point (-3, -3) of pb_143_2,
                // pixel (0, 0) lands at (3, 3), inside its box, which starts at (2, 3).
                const int cx = x - p.hx;
                const int cy = y - p.hy;
                // A picture may be larger than the box as long as the surplus is fully
                // transparent; an alpha of 1 already counts as visible.
                if (p.at(x, y)[3] != 0 && (cx < c.x1 || cx >= c.x2 || cy < c.y1 || cy >= c.y2))
                {
                    ++out;
                }
            }
        }
        // Counted over the whole picture, so a bad one gives a single failure with its number of
        // stray pixels instead of one failure per pixel.
        EXPECT_EQ(out, 0) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Styling, EditorArtCover, ::testing::ValuesIn(cover_cases()),
                         [](const auto& info)
                         {
                             // Names must be unique within the suite. Label kn_01f becomes kn01f;
                             // an empty label falls back on the first picture, so pb_131_0 becomes
                             // pb1310.
                             std::string s = info.param.label[0] != '\0' ? info.param.label
                                                                         : info.param.pics[0];
                             s.erase(std::remove(s.begin(), s.end(), '_'), s.end());
                             return s;
                         });

// The build's mock-up of the editor shows every live control's first picture where the layout puts
// the control: each lies wholly inside the 602 x 402 window, none cut by its edge. A turned
// picture covers its corners turned counter-clockwise about the hot point.
TEST_F(EditorArt, MockUpShowsEveryControlInsideTheWindow)
{
    // With an empty list the loop below would check nothing and the test would pass.
    ASSERT_FALSE(editorart::live_placements().empty());
    for (const editorart::Placement& pl : editorart::live_placements())
    {
        const Pic p  = load(pl.name);
        // An unturned picture is placed on whole pixels, so its position is rounded before the hot
        // point is taken off. A turned one keeps the fractional position, and its edges are
        // rounded outwards instead.
        double    x1 = std::lround(pl.x) - p.hx;
        double    y1 = std::lround(pl.y) - p.hy;
        double    x2 = x1 + p.w;
        double    y2 = y1 + p.h;
        if (pl.turns != 0)
        {
            // The angle is in full turns. At 0.25, c is 0 and s is 1, so a point 10 to the right
            // of the hot point (u = 10, v = 0) moves to 10 above it: counter-clockwise on the
            // screen.
            const double c = std::cos(2 * M_PI * pl.turns);
            const double s = std::sin(2 * M_PI * pl.turns);
            // The straight rectangle is dropped and the bounds are gathered again from the four
            // turned corners.
            x1 = y1 = 1e9;
            x2 = y2 = -1e9;
            for (const int u : {-p.hx, p.w - p.hx})
            {
                for (const int v : {-p.hy, p.h - p.hy})
                {
                    // Screen y points down.
                    const double x = pl.x + c * u + s * v;
                    const double y = pl.y - s * u + c * v;
                    // Rounded outwards, so a pixel that is only partly covered counts as covered.
                    x1             = std::min(x1, std::floor(x));
                    y1             = std::min(y1, std::floor(y));
                    x2             = std::max(x2, std::ceil(x));
                    y2             = std::max(y2, std::ceil(y));
                }
            }
        }
        // x2 and y2 are one past the last pixel, so 602 and 402 themselves still fit.
        EXPECT_TRUE(x1 >= 0 && y1 >= 0 && x2 <= 602 && y2 <= 402)
            << pl.name << " at (" << pl.x << ", " << pl.y << ") covers (" << x1 << ", " << y1
            << ")-(" << x2 << ", " << y2 << ")";
    }
}

// The amber pointer of a kn_37 frame: its pixels' weighted angle about the hot point.
TEST_F(EditorArt, Kn37PointerTurnsClockwiseFromTheLowerLeft)
{
    for (int k = 0; k < 128; ++k)
    {
        std::string num = std::to_string(k);
        // Frames below 32 have three digits, later ones as many as they need: 7 gives 007, 32
        // stays 32. Numbers below 32 have at most two digits, so the unsigned subtraction cannot
        // wrap.
        if (k < 32) { num = std::string(3 - num.size(), '0') + num; }
        const Pic p = load("kn_37_" + num);
        double    sx = 0, sy = 0;
        for (int y = 0; y < p.h; ++y)
        {
            for (int x = 0; x < p.w; ++x)
            {
                const uint8_t* px = p.at(x, y);
                // The weight is how far red exceeds blue beyond 80, scaled by opacity. Grey and
                // bluish pixels weigh nothing; an opaque one with red 230 and blue 40 weighs 110.
                const double   w  = std::max(0, int(px[2]) - int(px[0]) - 80) * (px[3] / 255.0);
                // Measured from the centre of the hot point's pixel to the centre of this one, so
                // both halves cancel and the hot point itself adds nothing.
                sx += w * (x + 0.5 - (p.hx + 0.5));
                sy += w * (y + 0.5 - (p.hy + 0.5));
            }
        }
        // Without any amber the sums are zero and the angle below would mean nothing.
        ASSERT_GT(std::hypot(sx, sy), 0) << k;
        // Screen y points down, so sy is negated to get counter-clockwise turns from the right,
        // between -0.5 and 0.5.
        const double turns = std::atan2(-sy, sx) / (2 * M_PI);
        // Frame 0 points to 0.625 turns, the lower left, and each frame goes 1/128 turn clockwise:
        // frame 48 is at 0.25, straight up, and frame 80 at 0, to the right. Frame 127 ends one
        // step short of frame 0.
        double       diff  = turns - (0.625 - k / 128.0);
        // Takes off whole turns, as the measured angle is wrapped and the expected one is not:
        // frame 0 is measured near -0.375, which differs from 0.625 by -1 and becomes 0 here.
        diff -= std::round(diff);
        // The error must stay below one frame's step, so a picture in its neighbour's place fails.
        EXPECT_LT(std::fabs(diff), 1.0 / 128) << "frame " << k << " at " << turns;
    }
}

// Pictures that the toolkit turns to the control's angle are drawn at angle 0: ink to the right of
// the hot point. The turning knob bodies carry no pointer: the spot shows the angle.
TEST_F(EditorArt, TurningPartsPointRightAndBodiesCarryNoPointer)
{
    for (const char* name : {"kn_01f_spn", "kn_47_spn", "kn_47_sps", "kn_49_spn", "kn_49_sps", "vn_15", "vn_16"})
    {
        const Pic p = load(name);
        double    sw = 0, sx = 0, sy = 0;
        for (int y = 0; y < p.h; ++y)
        {
            for (int x = 0; x < p.w; ++x)
            {
                const double w = p.at(x, y)[3] / 255.0;
                // Here all ink counts by its opacity, whatever its colour.
                sw += w;
                sx += w * (x + 0.5 - (p.hx + 0.5));
                sy += w * (y + 0.5 - (p.hy + 0.5));
            }
        }
        ASSERT_GT(sw, 0) << name;
        // The centre of the ink must lie more than two pixels to the right of the hot point. This
        // also rules out a nearly symmetric picture, whose angle would be down to chance.
        EXPECT_GT(sx / sw, 2.0) << name;
        // The angle is the same for the sums as for the means, so they need no division. The limit
        // of 1/128 turn is about 2.8 degrees to either side.
        EXPECT_LT(std::fabs(std::atan2(-sy, sx)) / (2 * M_PI), 1.0 / 128) << name;
    }
    for (int k = 0; k < 4; ++k)
    {
        const Pic p     = load("kn_01f_" + std::to_string(k));
        int       amber = 0;
        for (int i = 0; i < p.w * p.h; ++i)
        {
            const uint8_t* q = &p.bgra[size_t(i) * 4];
            // The same red over blue threshold of 80 as for the pointer of kn_37, but on mostly
            // opaque pixels only, so a faint tinted edge does not count.
            amber += (q[3] > 128 && int(q[2]) - int(q[0]) > 80) ? 1 : 0;
        }
        EXPECT_EQ(amber, 0) << p.name;
        // Neighbouring frames must differ in at least one byte, which catches a frame written
        // twice.
        if (k > 0) { EXPECT_NE(p.bgra, load("kn_01f_" + std::to_string(k - 1)).bgra) << p.name; }
    }
}

// Mean colour distance of two pictures laid with their hot points together over the panel colour.
// Which way an arrow picture's name says it points: 0 up, 1 down, 2 left, 3 right, -1 none.
int arrow_dir_of(const std::string& name)
{
    // The closing underscore keeps a tag from matching the start of a longer word; _left and
    // _right have none and so also match at the end of a name. The first tag found in this order
    // decides.
    const std::pair<const char*, int> tag_arr[] = {{"_up_", 0},    {"_dwn_", 1},  {"_left", 2},
                                                   {"_lft_", 2},   {"_right", 3}, {"_rgt_", 3}};
    for (const auto& [tag, dir] : tag_arr)
    {
        if (name.find(tag) != std::string::npos) { return dir; }
    }
    return -1;
}

// The light glyph on a dark button, or alone: a triangle, so its first line of ink across the
// pointing axis (the tip) is narrower than its last (the base), or the other way round.
TEST_F(EditorArt, ArrowsPointTheWayTheirNameSays)
{
    // Pictures found per direction. A name whose tag is no longer recognised is skipped by the
    // loop, and the counts at the end are what reveals it for the up and down arrows.
    int nbr_arr[4] = {};
    for (int row = 0; row < ZDMalvarinGui::NBR_PIC; ++row)
    {
        const std::string name = ZDMalvarinGui::_pic_ref_arr[row].name;
        const int         dir  = arrow_dir_of(name);
        if (dir < 0) { continue; }
        ++nbr_arr[dir];
        const Pic  p         = load(name);
        // Up and down arrows are measured row by row, left and right ones column by column. An up
        // arrow with rows of 1, 3 and 5 light pixels has first 1 and last 5, so its tip is on top.
        const bool vert_flag = dir < 2;
        // Light, mostly opaque pixels per line across the pointing axis.
        std::vector<int> width_arr(size_t(vert_flag ? p.h : p.w), 0);
        for (int y = 0; y < p.h; ++y)
        {
            for (int x = 0; x < p.w; ++x)
            {
                const uint8_t* px = p.at(x, y);
                const int      hi = std::max({int(px[0]), int(px[1]), int(px[2])});
                // The brightest channel decides, so a coloured glyph counts as well as a white
                // one, while the dark button around it does not.
                if (hi >= 0x80 && px[3] >= 0x80) { ++width_arr[size_t(vert_flag ? y : x)]; }
            }
        }
        const auto first = std::find_if(width_arr.begin(), width_arr.end(), [](int w) { return w > 0; });
        // Searched from the end. If a first line with ink exists, so does a last one, so the
        // single check below covers both iterators.
        const auto last  = std::find_if(width_arr.rbegin(), width_arr.rend(), [](int w) { return w > 0; });
        ASSERT_NE(first, width_arr.end()) << name << ": no glyph";
        // Up or left: the tip comes first.
        if (dir == 0 || dir == 2) { EXPECT_LT(*first, *last) << name; }
        else { EXPECT_GT(*first, *last) << name; }
    }
    // The browser's scroll bar and the spins: two states of each.
    EXPECT_EQ(nbr_arr[0], 4);
    EXPECT_EQ(nbr_arr[1], 4);
}

// Compares over the smallest rectangle that holds both pictures once their hot points coincide. A
// place that only one of them covers is compared with the bare panel, so a shift or a change of
// size counts as a difference too.
double mean_distance(const Pic& a, const Pic& b)
{
    const int x1 = std::min(-a.hx, -b.hx), y1 = std::min(-a.hy, -b.hy);
    const int x2 = std::max(a.w - a.hx, b.w - b.hx), y2 = std::max(a.h - a.hy, b.h - b.hy);
    auto      col = [](const Pic& p, int x, int y, int ch)
    {
        const int px = x + p.hx, py = y + p.hy;
        // The panel colour 0x26292e, by channel in the pixels' order: 0 is blue, 1 green, 2 red.
        const double bg = (ch == 2) ? 0x26 : (ch == 1) ? 0x29 : 0x2e;
        if (px < 0 || py < 0 || px >= p.w || py >= p.h) { return bg; }
        const uint8_t* q = p.at(px, py);
        // Blends the pixel over the panel by its alpha: 0 leaves the panel colour, 255 gives the
        // pixel's own.
        return bg + (q[ch] - bg) * q[3] / 255.0;
    };
    double sum = 0;
    for (int y = y1; y < y2; ++y)
    {
        for (int x = x1; x < x2; ++x)
        {
            double d = 0;
            for (int ch = 0; ch < 3; ++ch) { d += std::fabs(col(a, x, y, ch) - col(b, x, y, ch)); }
            sum += d / 3;
        }
    }
    // The mean is over the whole rectangle, so a large still area thins out a small change. If
    // neither picture loaded, this is 0 / 0, and the resulting NaN fails the caller's comparison.
    return sum / double((x2 - x1) * (y2 - y1));
}

TEST_F(EditorArt, ReleasedAndPressedFramesAndStatusLightsDifferClearly)
{
    // In levels of 0 to 255, averaged over channels and pixels. Two frames that differ by 60 in
    // every channel over a tenth of their area reach just 6.0, which is not enough.
    constexpr double MIN_DIST = 6.0;
    std::vector<std::pair<std::string, std::string>> pairs = {
        {"ff_04_0", "ff_04_4"},         {"ff_18_0", "ff_18_4"},         {"ff_47_0", "ff_47_1"},
        {"ff_48_0", "ff_48_1"},         {"sp_07_up_0", "sp_07_up_1"},   {"sp_07_dwn_0", "sp_07_dwn_1"},
        {"sp_07_hnd_0", "sp_07_hnd_1"}, {"sb_01_up_0", "sb_01_up_1"},   {"sb_01_dwn_0", "sb_01_dwn_1"},
        {"tl_01_0", "tl_01_1"},         {"tl_02_0", "tl_02_1"},         {"pb_131_0", "pb_131_2"},
    };
    for (int m : {103, 105, 106, 108, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155,
                  156, 157, 158})
    {
        pairs.emplace_back("pb_" + std::to_string(m) + "_0", "pb_" + std::to_string(m) + "_1");
    }
    // These buttons have three frames and are compared from the first to the last, like pb_131
    // above.
    for (int m = 132; m <= 143; ++m)
    {
        pairs.emplace_back("pb_" + std::to_string(m) + "_0", "pb_" + std::to_string(m) + "_2");
    }
    // The four lights must be told apart from one another, not just from their neighbours: all six
    // pairs are compared.
    for (int a = 0; a < 4; ++a)
    {
        for (int b = a + 1; b < 4; ++b)
        {
            pairs.emplace_back("pl_02_" + std::to_string(a), "pl_02_" + std::to_string(b));
        }
    }
    for (const auto& [a, b] : pairs)
    {
        EXPECT_GT(mean_distance(load(a), load(b)), MIN_DIST) << a << " / " << b;
    }
}

// Text is drawn in 0x101808; every text box of the live parts and the browser's tree area lie on
// the backgrounds, placed as the window layout places them.
double luminance(double r, double g, double b)
{
    // Undoes the sRGB curve, because luminance is a weighted sum of linear light and not of the
    // stored values.
    auto lin = [](double c)
    {
        c /= 255.0;
        return (c <= 0.03928) ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black gives 0 and white 1.
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

TEST_F(EditorArt, TextBoxesLieOnBackgroundsWithContrastForTheTextColour)
{
    const Pic bkg[4] = {load("bkg_56"), load("bkg_57"), load("bkg_58"), load("bkg_59")};
    // The window pixel's background: top strip, pane, keyboard, right column.
    auto pixel = [&](int x, int y) -> const uint8_t*
    {
        // The order matters: the top strip spans the full width and must be tested first, and the
        // right column before the pane and keyboard, whose rows it shares. Window pixel (480, 320)
        // is thus bkg_59 at (13, 259).
        if (y < 61) { return bkg[0].at(x, y); }
        if (x >= 467) { return bkg[3].at(x - 467, y - 61); }
        if (y < 311) { return bkg[1].at(x, y - 61); }
        return bkg[2].at(x, y - 311);
    };
    struct Box
    {
        const char* what;
        int         x, y, w, h;  // window coordinates: group origin + the box's position
    };
    std::vector<Box> boxes = {
        {"tempo", 0 + 322, 0 + 22, 50, 10},
        {"channel", 467 + 11, 61 + 22, 35, 10},
        {"polyphony", 467 + 11, 61 + 50, 35, 10},
        {"preset name", 467 + 11, 132 + 20, 112, 10},
        {"Malvarin mode", 467 + 5, 132 + 201, 122, 12},
        {"Malvarin offset", 467 + 17, 132 + 253, 30, 12},
        {"morph time", 467 + 61, 132 + 253, 41, 12},
        {"morph time unit", 467 + 102, 132 + 253, 25, 12},
        {"browser root", 0 + 19, 61 + 12, 244, 10},
        {"author", 0 + 340, 61 + 133, 120, 10},
        // The tree lines: the tree view at (18 + 5, 26 + 5), 279 x 205.
        {"tree", 0 + 23, 61 + 31, 279, 205},
    };
    // Eight lines of 10 pixels from y = 220; the last ends at row 299, still on the pane, which
    // reaches to 310.
    for (int i = 0; i < 8; ++i) { boxes.push_back({"notes line", 340, 61 + 159 + 10 * i, 120, 10}); }
    const double text_l = luminance(0x10, 0x18, 0x08);
    for (const Box& b : boxes)
    {
        double worst = 1e9;
        for (int y = b.y; y < b.y + b.h; ++y)
        {
            for (int x = b.x; x < b.x + b.w; ++x)
            {
                const uint8_t* p = pixel(x, y);
                // A fully opaque background shows its own colour, so the contrast can be taken
                // from the pixel without blending.
                ASSERT_EQ(p[3], 255) << b.what;
                const double l = luminance(p[2], p[1], p[0]);
                // The WCAG contrast ratio, lighter over darker, from 1 for equal colours to 21 for
                // black on white. The worst pixel of the box decides, so one dark speck under the
                // text is enough to fail.
                worst          = std::min(worst, (std::max(l, text_l) + 0.05) / (std::min(l, text_l) + 0.05));
            }
        }
        // 4.5 is the WCAG AA minimum for text of normal size.
        EXPECT_GE(worst, 4.5) << b.what;
    }
}

// A buffer to print into.
class Buffer : public pengui::RenderingBufferInterface
{
public:
    // Starts with every pixel at zero, which is what inked() takes as untouched.
    explicit Buffer(const pengui::Coord2D& size)
        : RenderingBufferInterface(size), _pix(size_t(size.x * size.y), pengui::AlphaRGB{0, 0, 0, 0})
    {
    }
    // The vector is not resized after construction, so the pointer stays valid as long as the
    // buffer.
    pengui::AlphaRGB* get_data_ptr() override { return _pix.data(); }
    // Nothing has to reach a screen: the test reads the pixels directly.
    void              blit(const pengui::Coord2D&, const pengui::Coord2D&) override {}
    // Ignores alpha and counts pixels with any colour, so the text must not be printed in pure
    // black. The 0x101808 used below is not zero in any channel.
    int               inked() const
    {
        return int(std::count_if(_pix.begin(), _pix.end(),
                                 [](const pengui::AlphaRGB& p) { return p.r != 0 || p.g != 0 || p.b != 0; }));
    }

private:
    std::vector<pengui::AlphaRGB> _pix;
};

class EditorArtFont : public EditorArt, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(EditorArtFont, MaskSheetWithDistinctPrintableGlyphsThatPrints)
{
    const pengui::ApicFile file(GetParam());
    EXPECT_EQ(file.get_type(), 2u);
    EXPECT_EQ(file.get_depth(), 0);

    std::unique_ptr<pengui::FontInterface> font(pengui::FontFactory::get_instance().create(GetParam()));
    ASSERT_NE(font, nullptr);
    EXPECT_GE(font->get_char_height(), 1);
    EXPECT_LE(font->get_char_height(), 10);
    const pengui::FontInterface::CharList& list = font->use_char_list();
    // The list is indexed by character code, and the loop below goes up to 126.
    ASSERT_GE(list.size(), 127u);

    // Each printable glyph: its width and its columns of coverage.
    const int                        sheet_w = file.get_size().x;
    std::map<std::string, int>          seen;
    for (int code = 32; code <= 126; ++code)
    {
        const pengui::FontInterface::CharDim& d = list[size_t(code)];
        // The glyph's width followed by its pattern row by row, so equal keys mean glyphs that
        // look the same.
        std::string                           key(1, char(d.width));
        for (int y = 0; y < font->get_char_height(); ++y)
        {
            for (int x = 0; x < d.width; ++x)
            {
                // The glyphs stand side by side in the sheet, one byte per pixel, each from its
                // own start column. Any coverage above zero becomes '#', so two glyphs that differ
                // only in shade count as alike.
                key.push_back(file.get_image_ptr()[size_t(y) * size_t(sheet_w) + size_t(d.start + x)] != 0 ? '#' : '.');
            }
        }
        // A key already present is left as it is, so the iterator leads to the earlier code and
        // the message can name both.
        const auto [it, fresh] = seen.emplace(key, code);
        EXPECT_TRUE(fresh) << "code " << code << " looks like code " << it->second;
        // Only the space may be blank.
        if (code != 32) { EXPECT_NE(key.find('#'), std::string::npos) << code; }
    }

    pengui::TextFrame frame;
    frame.set_text("Tessaron VX");
    frame.set_size(pengui::Coord2D(120, 12));
    frame.set_font_color(0x101808);
    Buffer buf(pengui::Coord2D(120, 12));
    font->print(pengui::Rect(0, 0, 120, 12), buf, frame);
    EXPECT_GT(buf.inked(), 40);
    // 11 is the length of the text, its space included.
    EXPECT_GT(font->compute_text_width("Tessaron VX", 11), 40);
}

INSTANTIATE_TEST_SUITE_P(Editor, EditorArtFont, ::testing::Values("font_04", "font_05"),
                         [](const auto& info) { return std::string(info.param) == "font_04" ? "Font04" : "Font05"; });

}  // namespace
