/*
 * Runs the message box without a screen by queuing pointer and key events, then calling ask, which
 * plays them and returns the index of the chosen button. The fixture hooks two points of that
 * loop: each tick moves a manual clock on by 1/60 s, and each drawing is copied and classified by
 * the pictures its button areas show. Tests then compare the answer with the sequence of drawings,
 * so a missing or surplus redraw fails as well. Events must be queued before ask, because it does
 * not return until the box has an answer. Index 0 is the right-hand button and 1 the left-hand
 * one.
 */
#include "pengui/headless/HeadlessMsgBox.h"

#include "WindowMachOFixture.h"
#include "pengui/headless/HeadlessBackend.h"
#include "pengui/headless/HeadlessSurface.h"
#include "pengui/win/TimerMessage.h"
#include "pengui/win/WindowMachO.h"
#include "sys/ModalIdle.h"
#include "sys/PngImage.h"
#include "sys/ResourceManager.h"
#include "sys/SimpleMessageBox.h"
#include "sys/VarMac.h"

#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using pengui::HeadlessMsgBox;
using pengui::HeadlessSurface;
using sys::SimpleMessageBox;

// Ends in a slash so that a picture's name can be appended directly.
const std::string png_dir = std::string(TVX_BUNDLE_DIR) + "/Contents/Resources/png/";

// The bundle's pictures, decoded once.
const sys::PngImage& use_pic(const std::string& name)
{
    // A std::map keeps its elements in place when others are added, so references handed out
    // earlier stay valid while more pictures load.
    static std::map<std::string, sys::PngImage> pic_map;
    auto                                        it = pic_map.find(name);
    if (it == pic_map.end())
    {
        const std::string bytes = tvx::test::read_file(png_dir + name + ".png");
        sys::PngImage     img;
        // A picture that can't be decoded throws before it is stored, so the map holds just
        // decoded pictures and a later call tries again.
        if (img.decode(bytes.data(), bytes.size()) != sys::PngImage::Err_OK)
        {
            throw std::runtime_error("test picture " + name + " unreadable");
        }
        it = pic_map.emplace(name, std::move(img)).first;
    }
    return it->second;
}

// Pixels are stored row by row with four bytes each: in a picture 10 wide, pixel (2, 1) starts at
// byte (1 * 10 + 2) * 4 = 48. The result is packed as 0xRRGGBB without the alpha byte, the form
// HeadlessSurface::get_rgb is compared in. Coordinates are not checked, so they must lie inside
// the picture.
uint32_t pic_rgb(const sys::PngImage& pic, int x, int y)
{
    const uint8_t* p = pic.use_rgba().data() + (size_t(y) * pic.get_width() + size_t(x)) * 4;
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

// A button's place in the window as left, top, width and height, unlike Rect, which holds right
// and bottom.
struct Area
{
    int x;
    int y;
    int w;
    int h;
};
constexpr Area right_button{356, 201, 44, 31};
constexpr Area left_button{242, 201, 70, 31};

// Right and bottom are exclusive: the right-hand button covers x from 356 to 399 and y from 201 to
// 231.
bool in_area(const Area& a, int x, int y)
{
    return x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h;
}

// One drawing as it reached the frame buffer.
struct Frame
{
    // Tick count at the moment of drawing, which lets the key test measure how long a pressed
    // picture stayed visible.
    uint32_t              _tick = 0;
    std::string           _right;  // state picture shown by each button area
    std::string           _left;
    std::vector<uint32_t> _rgb;  // 450 x 240, rows top to bottom

    // Unchecked access: x must be below 450 and y below 240.
    uint32_t at(int x, int y) const { return _rgb[size_t(y) * 450 + size_t(x)]; }
};

// Which picture an area shows: "<button>_<state>" or "background"; "?" for none.
std::string shown_in(const HeadlessSurface& surf, const Area& a)
{
    // The background is tried first, then each button state. The first full match wins, so
    // pictures that look alike would be reported under the earlier name.
    std::vector<std::string> cand{"background"};
    for (const char* b : {"OK", "Cancel", "Yes", "No"})
    {
        for (const char* s : {"_off", "_over", "_on"})
        {
            const sys::PngImage& pic = use_pic(std::string(b) + s);
            // Pictures of another width can't belong to this area. Leaving them out also keeps x
            // inside the picture's rows in the comparison below.
            if (int(pic.get_width()) == a.w) { cand.push_back(std::string(b) + s); }
        }
    }
    for (const std::string& name : cand)
    {
        const sys::PngImage& pic = use_pic(name);
        const bool           bg  = (name == "background");
        bool                 ok  = true;
        for (int y = 0; y < a.h && ok; ++y)
        {
            for (int x = 0; x < a.w && ok; ++x)
            {
                // The background picture spans the window and is read at the area's own position;
                // a button picture is read from its top left corner.
                const uint32_t want = bg ? pic_rgb(pic, a.x + x, a.y + y) : pic_rgb(pic, x, y);
                ok                  = (surf.get_rgb(a.x + x, a.y + y) == want);
            }
        }
        if (ok) { return name; }
    }
    return "?";
}

class HeadlessMsgBoxTest : public ::testing::Test
{
protected:
    // Points the resource lookup at the test bundle before anything is drawn, then installs the
    // box and its two hooks. The resource settings sit in process-wide instances, so setting them
    // here gives each test of this fixture the same start.
    void SetUp() override
    {
        sys::VarMac::use_instance().set_plugin_path(TVX_BUNDLE_DIR);
        sys::ResourceManager::use_instance().set_resource_method(
            sys::ResourceManager::ResourceMethod_BUNDLE_SHARED_INDIVIDUAL_FILES);
        _box.install();
        _box.set_tick_fct([this] { _clock.advance(1.0 / 60); });
        // Called for each drawing. The pixels are copied out of the surface, so tests can compare
        // drawings once ask has returned and the window is gone.
        _box.set_present_fct(
            [this](const HeadlessSurface& surf)
            {
                Frame f;
                f._tick  = HeadlessMsgBox::read_tick_count();
                f._right = shown_in(surf, right_button);
                f._left  = shown_in(surf, left_button);
                for (int y = 0; y < 240; ++y)
                {
                    for (int x = 0; x < 450; ++x) { f._rgb.push_back(surf.get_rgb(x, y)); }
                }
                _frame_arr.push_back(std::move(f));
            });
    }

    // Reduces the drawings to the right-hand button's picture names, in drawing order. Its length
    // is also the number of drawings.
    std::vector<std::string> right_states() const
    {
        std::vector<std::string> v;
        for (const Frame& f : _frame_arr) { v.push_back(f._right); }
        return v;
    }
    std::vector<std::string> left_states() const
    {
        std::vector<std::string> v;
        for (const Frame& f : _frame_arr) { v.push_back(f._left); }
        return v;
    }

    // Points used by the scripts: 370 lies in the right-hand button (356 to 399), 260 in the
    // left-hand one (242 to 311), and y = 215 in both. The away point at x = 40 is left of both.
    static constexpr int right_x = 370;
    static constexpr int left_x  = 260;
    static constexpr int btn_y   = 215;
    static constexpr int away_x  = 40;
    static constexpr int away_y  = 220;

    // Declared before _box and so destroyed after it, because the box's tick hook refers to this
    // clock.
    tvx::test::ManualClock _clock;
    HeadlessMsgBox         _box;
    SimpleMessageBox       _msg;
    std::vector<Frame>     _frame_arr;
};

// A box type with its default button and the answer expected when nothing is scripted. The answer
// can differ from the default, as a box with just OK has no button 1.
struct DefaultCase
{
    const char*            name;
    SimpleMessageBox::Type type;
    int                    default_button;
    int                    answer;
};

// The fixture is already a Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class HeadlessMsgBoxDefault : public HeadlessMsgBoxTest,
                              public ::testing::WithParamInterface<DefaultCase>
{
};

// With an empty script ask takes a short path: no window is created and no tick passes, so the
// tick count is the same before and after. The title, the text and the chosen answer still reach
// the log once each.
TEST_P(HeadlessMsgBoxDefault, NothingScriptedAnswersTheDefaultAtOnceWithoutAWindow)
{
    const DefaultCase&    c = GetParam();
    tvx::test::LogCapture log;
    const uint32_t        t0 = HeadlessMsgBox::read_tick_count();
    EXPECT_EQ(_msg.ask("Title", "Text", c.type, c.default_button), c.answer);
    EXPECT_EQ(HeadlessMsgBox::read_tick_count(), t0);
    EXPECT_EQ(_box.get_nbr_windows_created(), 0);
    EXPECT_EQ(log.count("INFO", "SimpleMessageBoxImpl::do_ask 'Title' | 'Text'"), 1);
    EXPECT_EQ(log.count("INFO", "SimpleMessageBoxImpl::do_ask no window, answers button " +
                                    std::to_string(c.answer)),
              1);
}

// OkAlone asks for default button 1 on a box that has just button 0, and 0 is the answer.
const DefaultCase default_case_arr[] = {{"YesNoNo", SimpleMessageBox::Type_YES_NO, 1, 1},
                                        {"OkCancelOk", SimpleMessageBox::Type_OK_CANCEL, 0, 0},
                                        {"OkAlone", SimpleMessageBox::Type_OK, 1, 0}};
INSTANTIATE_TEST_SUITE_P(Types, HeadlessMsgBoxDefault, ::testing::ValuesIn(default_case_arr),
                         [](const auto& info) { return std::string(info.param.name); });

// "Hello" in the toolkit's font, rows 0 to 9 of its line; row 7 stands on the baseline.
const char* const hello_rows[] = {"........................", "#...#.......#..#........",
                                  "#...#.......#..#........", "#...#..###..#..#...###..",
                                  "#####.#...#.#..#..#...#.", "#...#.#####.#..#..#...#.",
                                  "#...#.#.....#..#..#...#.", "#...#..###...#..#..###..",
                                  "........................", "........................"};

TEST_F(HeadlessMsgBoxTest, DrawsPicturesAndTwoLinesIntoTheFrameBuffer)
{
    tvx::test::LogCapture log;
    // One click is enough to end the box: it presses and releases over OK, which answers 0.
    _box.click(right_x, btn_y);
    EXPECT_EQ(_msg.ask("About", "Hello\nHello", SimpleMessageBox::Type_OK_CANCEL, 1), 0);
    EXPECT_EQ(_box.get_last_title(), "About");
    EXPECT_EQ(_box.get_last_size().x, 450);
    EXPECT_EQ(_box.get_last_size().y, 240);
    EXPECT_EQ(_box.get_nbr_windows_open(), 0);
    EXPECT_EQ(log.count("INFO", "SimpleMessageBoxImpl::do_ask OK."), 1);
    ASSERT_FALSE(_frame_arr.empty());

    // Line k: glyph rows from 36 + 14 k - 8, starting at x = 134, black where inked.
    const Frame&         f  = _frame_arr.front();
    // Each pixel of the first drawing is compared. Outside the buttons and the inked glyph pixels
    // it must equal the background picture, so stray drawing anywhere fails the test.
    const sys::PngImage& bg = use_pic("background");
    for (int y = 0; y < 240; ++y)
    {
        for (int x = 0; x < 450; ++x)
        {
            // The button areas are left out here and checked by picture name after the loop.
            if (in_area(right_button, x, y) || in_area(left_button, x, y)) { continue; }
            char want = '.';
            for (int k = 0; k < 2; ++k)
            {
                const int row = y - (36 + 14 * k - 8);
                if (row >= 0 && row < 10 && x >= 134 && x < 134 + 24)
                {
                    want = hello_rows[row][x - 134];
                }
            }
            // The mask 0xFCFCFC drops the two low bits of each colour channel, so an inked pixel
            // may reach 3 of 255 per channel and still count as black.
            if (want == '#')
            {
                // Full coverage leaves at most a trace of the background.
                ASSERT_LE(f.at(x, y) & 0xFCFCFC, 0u) << x << "," << y;
            }
            else { ASSERT_EQ(f.at(x, y), pic_rgb(bg, x, y)) << x << "," << y; }
        }
    }
    EXPECT_EQ(f._right, "OK_off");
    EXPECT_EQ(f._left, "Cancel_off");
}

// A box with OK alone has no left-hand button, so clicking and hovering there must neither answer
// nor redraw. The script being done proves that those events were played and ignored before the
// click on OK.
TEST_F(HeadlessMsgBoxTest, TypeZeroIgnoresTheLeftHandArea)
{
    _box.click(left_x, btn_y);
    _box.move_to(left_x, btn_y);
    _box.idle(2);
    _box.click(right_x, btn_y);
    EXPECT_EQ(_msg.ask("t", "x", SimpleMessageBox::Type_OK, 0), 0);
    EXPECT_TRUE(_box.is_script_done());
    // First drawing, OK pressed, OK released: nothing else was drawn.
    EXPECT_EQ(right_states(), (std::vector<std::string>{"OK_off", "OK_on", "OK_off"}));
    EXPECT_EQ(left_states(), std::vector<std::string>(3, "background"));
}

// After a press on OK the release point decides: letting go elsewhere gives no answer, and the box
// goes on reading events.
TEST_F(HeadlessMsgBoxTest, PressOnOkDragAwayAndReleaseOutsideClosesNothing)
{
    _box.press(right_x, btn_y);
    _box.move_to(away_x, away_y);  // still held: no hover
    _box.release(away_x, away_y);
    _box.move_to(away_x + 5, away_y);  // hover elsewhere keeps the pressed picture
    _box.idle(3);
    _box.move_to(right_x, btn_y);  // over it again
    _box.move_to(away_x, away_y);
    _box.key(13);  // Cancel, the default
    EXPECT_EQ(_msg.ask("t", "x", SimpleMessageBox::Type_OK_CANCEL, 1), 1);
    // The six drawings are the opening, the press, the pointer coming back over OK, the pointer
    // leaving it, and the two of the Return key's flash on Cancel. The held drag, the release
    // outside and the move beside the buttons add none.
    EXPECT_EQ(right_states(), (std::vector<std::string>{"OK_off", "OK_on", "OK_over", "OK_off",
                                                        "OK_off", "OK_off"}));
    EXPECT_EQ(left_states(), (std::vector<std::string>{"Cancel_off", "Cancel_off", "Cancel_off",
                                                       "Cancel_off", "Cancel_on", "Cancel_off"}));
}

// A release fires a button only if the press began on it. As the mouse button is held during the
// move, Yes doesn't light up either, which leaves three drawings in total.
TEST_F(HeadlessMsgBoxTest, PressOutsideDragOntoAButtonAndReleaseDoesNotFire)
{
    _box.press(away_x, away_y);
    _box.move_to(right_x, btn_y);
    _box.release(right_x, btn_y);
    _box.key(13);
    EXPECT_EQ(_msg.ask("t", "x", SimpleMessageBox::Type_YES_NO, 1), 1);
    // Only the first drawing and the key's flash of No.
    EXPECT_EQ(right_states(), std::vector<std::string>(3, "Yes_off"));
    EXPECT_EQ(left_states(), (std::vector<std::string>{"No_off", "No_on", "No_off"}));
}

struct KeyCase
{
    const char* name;
    uint8_t     code;
};

class HeadlessMsgBoxKey : public HeadlessMsgBoxTest, public ::testing::WithParamInterface<KeyCase>
{
};

// The flash is the pressed picture followed by the released one, each with its own wait. With the
// start at t0 the first wait ends at t0 + 6, the first tick beyond t0 + 5, and the second at t0 +
// 12. The pressed picture appearing at t0 itself shows that opening the box and ignoring the 'a'
// take no tick.
TEST_P(HeadlessMsgBoxKey, FlashesTheDefaultButtonThenAnswersIt)
{
    _box.key('a');  // other keys do nothing
    _box.key(GetParam().code);
    // Read before ask, as the tick count runs on through the whole process and just differences
    // mean something.
    const uint32_t t0 = HeadlessMsgBox::read_tick_count();
    EXPECT_EQ(_msg.ask("t", "x", SimpleMessageBox::Type_YES_NO, 1), 1);
    ASSERT_EQ(_frame_arr.size(), 3u);
    EXPECT_EQ(left_states(), (std::vector<std::string>{"No_off", "No_on", "No_off"}));
    EXPECT_EQ(right_states(), std::vector<std::string>(3, "Yes_off"));
    // Each wait ends once the tick count exceeds its start plus 5.
    EXPECT_EQ(_frame_arr[1]._tick, t0);
    EXPECT_EQ(_frame_arr[2]._tick, t0 + 6);
    EXPECT_EQ(HeadlessMsgBox::read_tick_count(), t0 + 12);
}

const KeyCase key_case_arr[] = {{"Return", 13}, {"Enter", 3}};
INSTANTIATE_TEST_SUITE_P(Keys, HeadlessMsgBoxKey, ::testing::ValuesIn(key_case_arr),
                         [](const auto& info) { return std::string(info.param.name); });

// The mouse button may still be down from an earlier click when the box opens. Whether its release
// arrives as an event or goes unseen, it must not answer, and the click that follows must work as
// usual.
TEST_F(HeadlessMsgBoxTest, ButtonHeldAtOpenReleasedOverNoButtonLeavesItOpen)
{
    for (const bool seen : {false, true})
    {
        // Both rounds share one fixture, so the drawings of the first must go before the second is
        // counted.
        _frame_arr.clear();
        _box.set_button_held_at_open(true);
        if (seen) { _box.release(away_x, away_y); }
        else { _box.release_unseen(away_x, away_y); }
        _box.idle(2);
        _box.click(left_x, btn_y);
        EXPECT_EQ(_msg.ask("t", "x", SimpleMessageBox::Type_OK_CANCEL, 0), 1) << seen;
        EXPECT_TRUE(_box.is_script_done());
        // Opening, press and release of the later click: the button held at the start caused no
        // drawing of its own.
        EXPECT_EQ(left_states(),
                  (std::vector<std::string>{"Cancel_off", "Cancel_on", "Cancel_off"}))
            << seen;
    }
}

// Drawing by drawing: opening, No lights, Yes lights, No goes out, the forced update, Yes pressed,
// Yes released. The move within No falls between the second and third and leaves no trace.
TEST_F(HeadlessMsgBoxTest, HoverLightsAButtonOnlyWhileThePointerIsOverIt)
{
    _box.move_to(left_x, btn_y);
    _box.move_to(left_x + 1, btn_y);  // no change, no drawing
    _box.move_to(right_x, btn_y);
    _box.update();
    _box.click(right_x, btn_y);
    EXPECT_EQ(_msg.ask("t", "x", SimpleMessageBox::Type_YES_NO, 1), 0);
    // Each state change draws at once: Yes lights before No goes out.
    EXPECT_EQ(left_states(), (std::vector<std::string>{"No_off", "No_over", "No_over", "No_off",
                                                       "No_off", "No_off", "No_off"}));
    EXPECT_EQ(right_states(),
              (std::vector<std::string>{"Yes_off", "Yes_off", "Yes_over", "Yes_over", "Yes_over",
                                        "Yes_on", "Yes_off"}));
    // The update draws the same picture again.
    EXPECT_EQ(_frame_arr[4]._rgb, _frame_arr[3]._rgb);
}

// Unlike an empty script, a script that ends too early has already opened the window. The box then
// acts as if Return were pressed, so ask still ends.
TEST_F(HeadlessMsgBoxTest, ScriptRunningOutAnswersTheDefaultButton)
{
    tvx::test::LogCapture log;
    _box.idle(1);
    EXPECT_EQ(_msg.ask("t", "x", SimpleMessageBox::Type_OK_CANCEL, 1), 1);
    EXPECT_EQ(log.count("INFO", "HeadlessMsgBox: no scripted answer left, presses Return"), 1);
}

TEST_F(HeadlessMsgBoxTest, MissingPictureThrowsAndLeavesNoWindow)
{
    // A bundle without "No_on", read through the manager's own file cache, which no other test
    // here fills with pictures.
    tvx::test::TempDir dir{"tvx_msgbox_missing"};
    const std::string  bundle = dir.get_path() + "/T.bundle";
    const std::string  png    = bundle + "/Contents/Resources/png";
    std::filesystem::create_directories(png);
    // Copies the real pictures and leaves out a single one, so that loading gets as far as the
    // pressed No picture and fails there.
    for (const auto& entry : std::filesystem::directory_iterator(png_dir))
    {
        if (entry.path().filename() != "No_on.png")
        {
            std::filesystem::copy_file(entry.path(), png + "/" + entry.path().filename().string());
        }
    }
    sys::VarMac::use_instance().set_plugin_path(bundle);
    sys::ResourceManager::use_instance().set_resource_method(
        sys::ResourceManager::ResourceMethod_BUNDLE_INDIVIDUAL_FILES);

    // Something must be scripted, or ask would answer at once without a window and without loading
    // a picture.
    _box.idle(1);
    try
    {
        _msg.ask("t", "x", SimpleMessageBox::Type_YES_NO, 0);
        // Reached just when ask returns normally, which here is the failure.
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        // Neither in the type's folder nor in its fallback.
        EXPECT_EQ(std::string(e.what()),
                  "Can't find file " + bundle + "/Contents/Resources/No_on.png");
    }
    // The window had been created when the picture failed to load, and it must be closed on the
    // way out of the exception. No drawing reached the frame buffer.
    EXPECT_EQ(_box.get_nbr_windows_created(), 1);
    EXPECT_EQ(_box.get_nbr_windows_open(), 0);
    EXPECT_TRUE(_frame_arr.empty());

    // These settings outlive the test, so the shared bundle is put back for tests that don't use
    // this fixture.
    sys::ResourceManager::use_instance().set_resource_method(
        sys::ResourceManager::ResourceMethod_BUNDLE_SHARED_INDIVIDUAL_FILES);
    sys::VarMac::use_instance().set_plugin_path(TVX_BUNDLE_DIR);
}

}  // namespace

namespace pengui::test
{
namespace
{

TEST_F(HeadlessMsgBoxTest, WaitingBoxKeepsTheWindowsTimersAndTheIdleHookRunning)
{
    HeadlessBackend backend;
    HostWindow      host{Rect(0, 0, 100, 80)};
    WindowMachO     win(Coord2D(100, 80), backend);
    // The timer belongs to an open window, so the window is opened before the message that sets
    // it.
    ASSERT_EQ(0, win.open(&host));
    RecordingTarget meter;
    int             id = 0;
    SetTimer        set(meter, 0.1f, id);
    ASSERT_EQ(0, win.send_message(set));
    // Handles what is pending and then empties the log, so that the counts below start with the
    // message box.
    backend.pump(win);
    meter.log.clear();
    int       nbr_idle = 0;
    // The hook counts through a reference to a local variable, so it must be removed before this
    // function ends.
    const int hook_id  = sys::add_modal_idle([&] { ++nbr_idle; });

    // Half a second of waiting, then Return.
    _box.idle(30);
    // Thirty idle ticks at 1/60 s make the half second; Return then ends the box.
    _box.key(13);
    EXPECT_EQ(0, _msg.ask("Title", "Waiting", SimpleMessageBox::Type_OK, 0));
    sys::remove_modal_idle(hook_id);
    // The idle hook must run at least once for each of the 30 scripted idle ticks.
    EXPECT_GE(nbr_idle, 30);
    // Ticks every 0.1 s of the 0.5 s (the manual clock's ticks may fall on either side of a due
    // time), never in a burst.
    EXPECT_GE(meter.log.size(), 4u);
    EXPECT_LE(meter.log.size(), 6u);

    // A closed window leaves the modal loops alone.
    win.close();
    // Forgets the ticks of the open window. The second box then waits 12 ticks, or 0.2 s, long
    // enough for a timer of 0.1 s to show up if it still ran.
    meter.log.clear();
    _box.idle(12);
    _box.key(13);
    EXPECT_EQ(0, _msg.ask("Title", "Waiting", SimpleMessageBox::Type_OK, 0));
    EXPECT_TRUE(meter.log.empty());
    ClearTimer clear(id);
    win.send_message(clear);
}

}  // namespace
}  // namespace pengui::test
