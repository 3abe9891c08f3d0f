/*
 * Runs the X11 back end against a live X server and checks what the user and other clients would
 * see. A second connection, peer, injects pointer, button and key events through XTest and reads
 * back pixels, focus, grabs and window state. Scene puts the same drawing and input root on
 * whichever back end it is given, so the headless rendering serves as the reference for X11
 * screenshots. A typical input test injects events, syncs, pumps the window and compares the
 * message log kept by SceneRoot. Menus, message boxes and dialogs hold the thread in their own
 * loop, so there the user is played from the presenter's shown hook or a modal idle callback.
 */
#include "pengui/x11/X11Backend.h"

#include "BandBackground.h"
#include "ControlSpy.h"
#include "PotFixture.h"
#include "SolidPic.h"
#include "WindowMachOFixture.h"
#include "X11Fixture.h"
#include "pengui/ctrl/pot/Knob.h"
#include "pengui/headless/HeadlessBackend.h"
#include "pengui/headless/HeadlessSurface.h"
#include "pengui/menu/MenuDelimiter.h"
#include "pengui/menu/MenuItem.h"
#include "pengui/menu/MenuList.h"
#include "pengui/menu/MenuListenerInterface.h"
#include "pengui/menu/MenuMachO.h"
#include "pengui/menu/MenuRequest.h"
#include "pengui/menu/TextBox.h"
#include "pengui/menu/TextLineEditorMachO.h"
#include "pengui/pic/AlphaPicData24.h"
#include "pengui/pic/Picture.h"
#include "pengui/text/DefaultFont.h"
#include "pengui/text/FontInterface.h"
#include "pengui/text/TextFrame.h"
#include "pengui/win/CtrlGroupItem.h"
#include "pengui/win/GraphicMessage.h"
#include "pengui/win/RenderingBufferInterface.h"
#include "pengui/win/ShowObject.h"
#include "pengui/win/TimerMessage.h"
#include "pengui/x11/BackendSelector.h"
#include "pengui/x11/X11MenuPresenter.h"
#include "sys/ModalIdle.h"
#include "sys/ResourceManager.h"
#include "sys/SimpleMessageBox.h"
#include "sys/VarMac.h"
#include "sys/linux/DialogRunner.h"

#include "support/FakeZenity.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "sys/fnc.h"

#include <X11/keysym.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

namespace pengui::test
{
namespace
{

// Pixels are kept row by row, so (x, y) is at index y * 300 + x. The tests also count on this size
// for points outside the window, such as (450, 300) or (600, 450).
constexpr Coord2D SCENE_SIZE{300, 200};

// The control root of the scene: a text box and a rotated alpha picture drawn into every tile,
// and the mouse messages it gets, taking the capture of the given type on a press.
class SceneRoot : public CtrlGroupNodeInterface
{
public:
    // _data is handed the address of _pix's storage, so _pix has to be declared before _data and
    // must not be resized afterwards.
    SceneRoot() : _pix(size_t(60 * 12)), _data(Coord2D(60, 12), _pix.data())
    {
        // A gradient that differs in both directions, so a shifted, mirrored or channel-swapped
        // picture shows. The ranges fit a byte: blue goes from 40 to 217, green from 200 down to
        // 90, and alpha from 55 to 232, never fully clear or opaque.
        for (int y = 0; y < 12; ++y)
        {
            for (int x = 0; x < 60; ++x)
            {
                _pix[size_t(y * 60 + x)] =
                    AlphaRGB{uint8_t(40 + 3 * x), uint8_t(200 - 10 * y), 230, uint8_t(55 + 3 * x)};
            }
        }
        _pic.set_data(_data);
        // The middle of the 60 x 12 picture, the point it is placed and turned around.
        _pic.set_hot(Coord2D(30, 6));
        // The text box at (20, 30) over a background picture of its own, 2 pixels around the text.
        const FontInterface& font = DefaultFont::use_instance();
        const std::string    txt  = "Cutoff 1.25 kHz";
        // The text's own width and height, plus 4 and 2 pixels for the margins on both sides. The
        // hot point (-2, -1) and the frame size below take the same margins off again, so these
        // numbers must change together.
        const Coord2D        size(int(font.compute_text_width(txt.data(), txt.size())) + 4,
                                  font.get_char_height() + 2);
        _box_bkg = std::make_unique<SolidPic>(size, AlphaRGB{.b = 30, .g = 60, .r = 90, .a = 255});
        _text_box.set_font(font);
        _text_box.set_background(_box_bkg->pic);
        _text_box.set_text_hot_point(Coord2D(-2, -1));
        _text_box.set_justification(TextFrame::Justification_LEFT);
        _text_box.set_font_color(0xFFFF40);
        _text_box.set_frame_size(size - Coord2D(4, 2));
        _text_box.set_text(txt.c_str());
        _text_box.set_rel_coord(Coord2D(20, 30));
        _text_box.set_box(Rect(0, 0, size.x, size.y));
        _controls.push_back(_text_box);
        _controls.refresh_coord(Coord2D(0, 0));
        // do_send_message() passes nothing but Redraw on to the group, so the text box is sent its
        // show message here, once.
        ShowObject show(MessageDown::BROADCAST, true);
        _text_box.send_message(show);
    }

    // Set by Scene. While it is null, presses and releases are logged but neither open a menu nor
    // take the capture.
    WindowMachO*               win_ptr      = nullptr;
    bool                       capture_flag = false;
    MouseCapture::TrackingType capture_type = MouseCapture::ABSOLUTE;
    MsgLog                     log;
    // Counts the Redraw messages, which may be several for one repaint. The tests therefore wait
    // for it to grow past an earlier value and do not expect an exact number.
    int                        nbr_draws = 0;
    MenuList*                  press_menu_ptr = nullptr;  // opened by a press, as push buttons do

    // Redraw is dealt with first and never logged, so the log holds input alone and repaints at
    // unforeseen times cannot upset a comparison. Messages for which describe() gives an empty
    // text are left out too.
    int do_send_message(MessageInterface& msg) override
    {
        if (auto* r = dynamic_cast<Redraw*>(&msg))
        {
            draw(*r);
            return 0;
        }
        const std::string s = describe(msg);
        if (!s.empty()) { log.push_back(s); }
        auto* c = dynamic_cast<MouseClick*>(&msg);
        // Any state other than RELEASED is a press, whichever the button. This branch returns, so
        // a press that opens a menu never takes the mouse capture as well.
        if (c != nullptr && press_menu_ptr != nullptr && win_ptr != nullptr &&
            c->get_state() != MouseMessage::RELEASED)
        {
            MenuRequest req(*press_menu_ptr, Coord2D(0, 0));
            win_ptr->send_message(req);
            return 0;
        }
        // The press takes the capture and the release gives it up. As the message was logged
        // above, a finished drag ends with the release followed by "lost".
        if (c != nullptr && capture_flag && win_ptr != nullptr)
        {
            if (c->get_state() != MouseMessage::RELEASED)
            {
                MouseCapture cap(*this, capture_type);
                win_ptr->send_message(cap);
            }
            else
            {
                MouseRelease rel(*this);
                win_ptr->send_message(rel);
            }
        }
        return 0;
    }

private:
    // Draws one tile: the text box first, then the rotated picture blended over it.
    void draw(Redraw& msg)
    {
        ++nbr_draws;
        _controls.send_message(msg);
        RenderingBufferInterface& buf = msg.get_rend_buf_ref();
        const Rect&               d   = msg.get_dest_rect();
        const Coord2D             size(d.x2 - d.x1, d.y2 - d.y1);
        // The tile's origin is passed relative to (200, 60), which keeps the picture at one place
        // of the scene however it is cut into tiles. A tile starting at (180, 40) passes (-20,
        // -20).
        _pic.blit_rotate_alpha(float(d.x1 - 200), float(d.y1 - 60), size, 0.6f, buf, 1.0f);
    }

    std::vector<AlphaRGB>     _pix;
    AlphaPicData24            _data;
    Picture                   _pic;
    // Built in the constructor's body, since its size depends on the measured text. It is declared
    // before _text_box, which uses its picture, so it is destroyed after it.
    std::unique_ptr<SolidPic> _box_bkg;
    CtrlGroupItem             _controls;
    TextBox                   _text_box;
};

// The scene on one back end: the banded background, the root above and the window.
struct Scene
{
    explicit Scene(BackendInterface& backend) : win(SCENE_SIZE, backend)
    {
        root.win_ptr = &win;
        win.set_background_root(bkg.root);
        win.set_ctrl_group_root(root);
    }
    // Opens an edit field holding "edit me" in the lower part of the scene; 0 means it opened. The
    // result of the edit goes to target. The first character typed replaces the whole text, which
    // the typing tests rely on.
    int open_edit(RecordingTarget& target)
    {
        TextInputRequest req(target, "edit me", Rect(40, 150, 160, 168), "");
        return win.send_message(req);
    }

    BandBackground bkg{SCENE_SIZE};
    SceneRoot      root;
    HostWindow     host{Rect(0, 0, SCENE_SIZE.x, SCENE_SIZE.y)};
    // Declared last so that it is destroyed first, while the background, the root and the host it
    // was given still exist.
    WindowMachO    win;
};

// The scene as the headless back end draws it, with an edit field open.
std::vector<uint32_t> headless_scene()
{
    HeadlessBackend backend;
    Scene           scene(backend);
    RecordingTarget target;
    EXPECT_EQ(scene.win.open(&scene.host), 0);
    EXPECT_EQ(scene.open_edit(target), 0);
    // The pump is what gets the scene drawn; the surface is read after it.
    backend.pump(scene.win);
    auto&                 surf = static_cast<HeadlessSurface&>(*scene.win.use_surface());
    std::vector<uint32_t> rgb;
    // The pixels are copied out before close(), so the surface is not touched once the window has
    // given it up.
    for (int y = 0; y < SCENE_SIZE.y; ++y)
    {
        for (int x = 0; x < SCENE_SIZE.x; ++x) { rgb.push_back(surf.get_rgb(x, y)); }
    }
    scene.win.close();
    // The text box drew its background at (20, 30), and its text in the font colour (0xFFFF40,
    // less the blend's rounding) over it.
    EXPECT_EQ(rgb[size_t(30 * SCENE_SIZE.x + 20)], 0x5A3C1Eu);
    // Guards the reference itself: were the text missing here, a screenshot lacking it too would
    // still compare equal. The range covers the text box, 100 x 20 pixels from (20, 30).
    size_t nbr_text_pixels = 0;
    for (int y = 30; y < 50; ++y)
    {
        for (int x = 20; x < 120; ++x)
        {
            const uint32_t v = rgb[size_t(y * SCENE_SIZE.x + x)];
            nbr_text_pixels += (v == 0xFFFF40u || v == 0xFEFE3Fu) ? 1 : 0;
        }
    }
    EXPECT_GT(nbr_text_pixels, 100u);
    return rgb;
}

// The scene as the headless back end draws it, nothing open.
std::vector<uint32_t> headless_plain_scene()
{
    // For tests that leave the edit field closed, as an open one changes the pixels in its
    // rectangle.
    HeadlessBackend headless;
    Scene           ref(headless);
    EXPECT_EQ(ref.win.open(&ref.host), 0);
    headless.pump(ref.win);
    std::vector<uint32_t> want;
    auto&                 surf = static_cast<HeadlessSurface&>(*ref.win.use_surface());
    for (int y = 0; y < SCENE_SIZE.y; ++y)
    {
        for (int x = 0; x < SCENE_SIZE.x; ++x) { want.push_back(surf.get_rgb(x, y)); }
    }
    ref.win.close();
    return want;
}

// Lines of the log holding text.
int count_containing(const tvx::test::LogCapture& log, const std::string& text)
{
    // A line counts once, even if it holds the text several times.
    int n = 0;
    for (const std::string& l : log.get_lines())
    {
        n += (l.find(text) != std::string::npos) ? 1 : 0;
    }
    return n;
}

// Adds the scene to the X11 fixture. The window sits at the screen's corner, so scene coordinates
// and screen coordinates are the same and one point serves for injecting, for the log and for
// screenshots.
class X11Window : public X11Fixture
{
protected:
    // The scene in a top-level window at the screen's top-left corner, drawn once.
    void open_scene()
    {
        // A new scene is complete before the assignment destroys an earlier one, so open_scene()
        // may be called again in the same test; xwin is then replaced below.
        scene = std::make_unique<Scene>(*backend);
        ASSERT_EQ(scene->win.open(&scene->host), 0);
        xwin = window_of(scene->win);
        ASSERT_NE(xwin, 0u);
        // Both are needed: drawing may come before the server shows the window, and a mapped
        // window may still be blank.
        ASSERT_TRUE(pump_until(scene->win, [&] { return scene->root.nbr_draws > 0 && mapped(); }));
        // One more round takes in events still on their way, so that logs and draw counts taken by
        // the test start from a quiet window.
        sync();
        pump(scene->win);
    }
    // IsViewable asks for the window and its ancestors to be mapped. attr starts at zero, which is
    // IsUnmapped, so a failed request reads as not mapped.
    bool mapped()
    {
        XWindowAttributes attr = {};
        XGetWindowAttributes(peer.get(), xwin, &attr);
        return attr.map_state == IsViewable;
    }
    // A screenshot of the wrong size, as an empty one would be, counts as all pixels different:
    // 60000 for a full reference. The reference goes through as_shown(), so that screens with
    // fewer colour bits can be compared too.
    size_t count_differences(const std::vector<uint32_t>& want)
    {
        const std::vector<uint32_t> shot = screenshot(xwin, SCENE_SIZE);
        if (shot.size() != want.size()) { return want.size(); }
        size_t n = 0;
        for (size_t k = 0; k < shot.size(); ++k) { n += (shot[k] != as_shown(want[k])) ? 1 : 0; }
        return n;
    }
    MsgLog& log() { return scene->root.log; }

    std::unique_ptr<Scene> scene;
    // The server's id of the window, valid on the peer's connection as well, which is how the
    // tests act on it from outside.
    Window                 xwin = 0;
};

TEST_F(X11Window, ScreenshotEqualsTheHeadlessDrawingChannelForChannel)
{
    // Both scenes have the same edit field open, so the field's drawing is compared along with the
    // background, the text box and the rotated picture.
    const std::vector<uint32_t> want = headless_scene();
    open_scene();
    RecordingTarget target;
    ASSERT_EQ(scene->open_edit(target), 0);
    pump(scene->win);
    EXPECT_EQ(count_differences(want), 0u);
}

TEST_F(X11Window, UnmappedThenMappedAgainItIsRedrawn)
{
    open_scene();
    // The peer does this, not the back end, which learns of it only through the events it pumps.
    XUnmapWindow(peer.get(), xwin);
    sync();
    pump(scene->win);
    XMapWindow(peer.get(), xwin);
    sync();
    // Back on the screen with its background colour only, until the window draws again.
    const std::vector<uint32_t> blank = screenshot(xwin, SCENE_SIZE);
    // The next check reads the first pixel, so an empty screenshot has to stop the test here.
    ASSERT_FALSE(blank.empty());
    EXPECT_EQ(blank[0], 0u);
    // Taken before the window is pumped, so the redraw caused by mapping it again is the one that
    // raises the count.
    const int draws = scene->root.nbr_draws;
    ASSERT_TRUE(pump_until(scene->win, [&] { return scene->root.nbr_draws > draws; }));
    EXPECT_EQ(count_differences(headless_plain_scene()), 0u);
}

// In the expected text, s is the button state (1 left, 2 right, 3 middle, 0 released), a adds up
// the modifiers (1 Control, 2 Shift, 4 Alt) and d is 1 for a double click. Super shows in no
// modifier bit: it turns the left button's s1 into s2.
struct ClickCase
{
    const char* name;
    // X numbers the middle button 2 and the right one 3, while the message states have them the
    // other way round.
    unsigned    x_button;
    KeySym      modifier;  // NoSymbol: none
    const char* expected;  // the press as the root sees it
};

// GoogleTest finds this by name and prints the row's name in place of the structure's bytes.
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class X11Clicks : public X11Window, public ::testing::WithParamInterface<ClickCase>
{
};

TEST_P(X11Clicks, ArriveWithPositionStateAndModifiers)
{
    const ClickCase& c = GetParam();
    open_scene();
    log().clear();
    if (c.modifier != NoSymbol) { key(c.modifier, true); }
    click(30, 40, c.x_button);
    // The key is up again before pump() handles the click, so the modifiers in the message have to
    // come from the event itself and not from the keyboard as it is by then.
    if (c.modifier != NoSymbol) { key(c.modifier, false); }
    pump(scene->win);
    // Both entries are indexed below, so a missing press or release must stop the test here.
    ASSERT_EQ(log().size(), 2u);
    EXPECT_EQ(log()[0], c.expected);
    // The first 15 characters run up to the blank after s0. The release's modifiers and the rest
    // are left open.
    EXPECT_EQ(log()[1].substr(0, 15), "click 30,40 s0 ");
}

const ClickCase click_case_arr[] = {
    {"Left", 1, NoSymbol, "click 30,40 s1 a0 d0 z30,40,30,40"},
    {"RightIsSecondary", 3, NoSymbol, "click 30,40 s2 a0 d0 z30,40,30,40"},
    {"MiddleIsThird", 2, NoSymbol, "click 30,40 s3 a0 d0 z30,40,30,40"},
    {"Control", 1, XK_Control_L, "click 30,40 s1 a1 d0 z30,40,30,40"},
    {"Shift", 1, XK_Shift_L, "click 30,40 s1 a2 d0 z30,40,30,40"},
    {"AltIsOption", 1, XK_Alt_L, "click 30,40 s1 a4 d0 z30,40,30,40"},
    {"SuperIsCommandSecondary", 1, XK_Super_L, "click 30,40 s2 a0 d0 z30,40,30,40"},
};
// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, X11Clicks, ::testing::ValuesIn(click_case_arr),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(X11Window, SecondQuickClickIsDoubleAndWheelStepsByAxis)
{
    open_scene();
    log().clear();
    // Both clicks in one batch: the server stamps them a few ms apart however loaded the machine,
    // where round trips between them could pass the double-click interval.
    for (const Coord2D& p : {Coord2D(30, 40), Coord2D(31, 41)})
    {
        // The second click is one pixel away in both directions and still counts as double: its
        // press has d1, its release d0.
        XTestFakeMotionEvent(peer.get(), -1, p.x, p.y, CurrentTime);
        XTestFakeButtonEvent(peer.get(), 1, True, CurrentTime);
        XTestFakeButtonEvent(peer.get(), 1, False, CurrentTime);
    }
    sync();
    click(120, 40);  // too far from the last one
    // X reports the wheel as buttons. Button 4 gives a step of 0 1, 5 gives 0 -1, 6 gives 1 0 and
    // 7 gives -1 0. Each click here is a press and a release but leaves one wheel message, so the
    // releases add nothing.
    for (unsigned b : {4u, 5u, 6u, 7u}) { click(60, 70, b); }
    pump(scene->win);
    EXPECT_EQ(log(),
              (MsgLog{"click 30,40 s1 a0 d0 z30,40,30,40", "click 30,40 s0 a0 d0 z30,40,30,40",
                      "click 31,41 s1 a0 d1 z31,41,31,41", "click 31,41 s0 a0 d0 z31,41,31,41",
                      "click 120,40 s1 a0 d0 z120,40,120,40",
                      "click 120,40 s0 a0 d0 z120,40,120,40", "wheel 60,70 0 1 a0",
                      "wheel 60,70 0 -1 a0", "wheel 60,70 1 0 a0", "wheel 60,70 -1 0 a0"}));
}

TEST_F(X11Window, IdlePassAloneDeliversTheWindowsEventsWithoutWaiting)
{
    open_scene();
    log().clear();
    click(30, 40);
    // There is no pump() before this: the idle pass has to fetch the click from the connection by
    // itself.
    scene->win.idle();
    EXPECT_EQ(log(),
              (MsgLog{"click 30,40 s1 a0 d0 z30,40,30,40", "click 30,40 s0 a0 d0 z30,40,30,40"}));
    // Nothing waits: the pass returns at once.
    scene->win.idle();
    EXPECT_EQ(log().size(), 2u);
}

TEST_F(X11Window, WaitSleepsUntilTheNextEventOrTheTimeGiven)
{
    open_scene();
    log().clear();
    // Nothing comes: back when the time is up.
    backend->wait_event_until(sys::get_time_stamp() + 0.02);
    // The user clicks: a wait with no end returns as soon as the server speaks.
    XTestFakeMotionEvent(peer.get(), -1, 30, 40, CurrentTime);
    // Only the press is sent, and its release follows after the wait, so one event from the user
    // must be enough to wake the back end.
    XTestFakeButtonEvent(peer.get(), 1, True, CurrentTime);
    // Without this the requests could stay in the peer's output buffer, and the wait below would
    // have nothing to end it.
    XSync(peer.get(), False);
    // The time is a point on the clock of get_time_stamp(), not a duration, and this one is too
    // far off to be reached.
    backend->wait_event_until(1e12);
    // The wait only reports that something came; the event stays queued for pump(), which returns
    // the number it handled.
    EXPECT_GE(backend->pump(scene->win), 1);
    button(1, false);
    pump(scene->win);
    EXPECT_EQ(log().size(), 2u);
}

TEST_F(X11Window, FocusAndResizingBecomeWindowEvents)
{
    open_scene();
    int draws = scene->root.nbr_draws;
    // Taking the focus has to cause a redraw; nothing else has changed at this point.
    XSetInputFocus(peer.get(), xwin, RevertToParent, CurrentTime);
    sync();
    EXPECT_TRUE(pump_until(scene->win, [&] { return scene->root.nbr_draws > draws; }));
    // Read again so that the redraw caused by the focus cannot pass for the one caused by the
    // resize.
    draws = scene->root.nbr_draws;
    XResizeWindow(peer.get(), xwin, 250, 150);
    sync();
    EXPECT_TRUE(pump_until(scene->win, [&] { return scene->root.nbr_draws > draws; }));
}

TEST_F(X11Window, DragLeavingTheWindowStillArrives)
{
    open_scene();
    scene->root.capture_flag = true;
    log().clear();
    move(50, 50);
    button(1, true);
    pump(scene->win);
    // The root asks for the capture while pump() hands it the press, so the grab exists as soon as
    // that pump returns.
    EXPECT_TRUE(backend->is_pointer_grabbed());
    move(80, 60);
    pump(scene->win);
    move(450, 300);  // outside the window
    pump(scene->win);
    button(1, false);
    pump(scene->win);
    // Positions outside are passed on as they are, not clamped to the 300 x 200 window, and the
    // release out there still ends the drag.
    EXPECT_EQ(log(), (MsgLog{"click 50,50 s1 a0 d0 z50,50,50,50", "move 80,60", "move 450,300",
                             "click 450,300 s0 a0 d0 z450,300,450,300", "lost"}));
    EXPECT_FALSE(backend->is_pointer_grabbed());
    EXPECT_FALSE(backend->is_cursor_hidden());
}

TEST_F(X11Window, RelativeDragGivesDeltasAndLeavesThePointerWhereItBegan)
{
    open_scene();
    scene->root.capture_flag = true;
    // In this mode moves are reported as distances from the point of the press, where the pointer
    // is put back after each one.
    scene->root.capture_type = MouseCapture::RELATIVE;
    log().clear();
    move(100, 100);
    button(1, true);
    pump(scene->win);
    EXPECT_TRUE(backend->is_cursor_hidden());
    move(110, 105);
    pump(scene->win);
    // The back end has warped the pointer back from (110, 105) to where the press was.
    EXPECT_EQ(pointer(), Coord2D(100, 100));
    // With the pointer back at (100, 100), this gives 3,0. Had it stayed at (110, 105), the
    // distance would be -7,-5.
    move(103, 100);
    pump(scene->win);
    move(100, 93);
    pump(scene->win);
    button(1, false);
    pump(scene->win);
    // The warps' own pointer moves never show up as movement.
    EXPECT_EQ(log(), (MsgLog{"click 100,100 s1 a0 d0 z100,100,100,100", "move 10,5", "move 3,0",
                             "move 0,-7", "click 0,0 s0 a0 d0 z0,0,0,0", "lost"}));
    // The release, too, leaves the pointer at the start. It is logged as 0,0, since this mode
    // gives distances and the pointer had not moved since the last one.
    EXPECT_EQ(pointer(), Coord2D(100, 100));
    EXPECT_FALSE(backend->is_cursor_hidden());
    EXPECT_FALSE(backend->is_pointer_grabbed());
}

TEST_F(X11Window, CursorAndGrabComeBackWhenTheWindowGoes)
{
    open_scene();
    scene->root.capture_flag = true;
    scene->root.capture_type = MouseCapture::ABSOLUTE_HIDDEN;
    move(100, 100);
    button(1, true);
    pump(scene->win);
    ASSERT_TRUE(backend->is_cursor_hidden());
    ASSERT_TRUE(backend->is_pointer_grabbed());
    // Destroys the window in the middle of the drag, with the button still down. Its destructor
    // has to show the cursor and give up the grab, or the peer's grab below would be refused.
    scene.reset();
    sync();
    EXPECT_FALSE(backend->is_cursor_hidden());
    EXPECT_FALSE(backend->is_pointer_grabbed());
    // No client holds the pointer any more: another one can take it.
    EXPECT_EQ(XGrabPointer(peer.get(), DefaultRootWindow(peer.get()), False, ButtonPressMask,
                           GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
              GrabSuccess);
    // Lets go of the button, which the server has held as pressed since the drag began.
    button(1, false);
}

TEST_F(X11Window, BoxClosingWhileTheEditorHoldsTheKeyboardLeavesItsFocusToGiveBack)
{
    open_scene();
    const Window other =
        XCreateSimpleWindow(peer.get(), DefaultRootWindow(peer.get()), 400, 300, 50, 50, 0, 0, 0);
    XMapWindow(peer.get(), other);
    sync();
    // The window must be viewable by now: X answers a focus request for one that is not with
    // BadMatch.
    XSetInputFocus(peer.get(), other, RevertToParent, CurrentTime);
    sync();
    // Takes the keyboard from the other window, whose focus has to be remembered until
    // set_keyboard_focus(false) gives it back.
    backend->set_keyboard_focus(true);
    sync();
    {
        // A box of its own opens and closes while the edit runs.
        X11Surface box(*backend, Coord2D(40, 30));
        // Opened clear of both the scene and the other window. Its closing at the end of this
        // block must not wipe out the remembered focus.
        ASSERT_EQ(box.open_top_level(Coord2D(500, 10)), 0);
        box.wait_mapped();
    }
    sync();
    backend->set_keyboard_focus(false);
    sync();
    Window focus  = 0;
    int    revert = 0;
    XGetInputFocus(peer.get(), &focus, &revert);
    EXPECT_EQ(focus, other);
}

TEST_F(X11Window, BoxClosingDuringADragKeepsTheEditorsGrab)
{
    open_scene();
    // Grabs directly, without a press, so the grab belongs to the back end and not to the box that
    // opens and closes next.
    backend->grab_pointer(true);
    ASSERT_TRUE(backend->is_pointer_grabbed());
    {
        X11Surface box(*backend, Coord2D(40, 30));
        ASSERT_EQ(box.open_top_level(Coord2D(500, 10)), 0);
        box.wait_mapped();
    }
    sync();
    EXPECT_TRUE(backend->is_pointer_grabbed());
    // The server agrees: nobody else can take the pointer.
    EXPECT_EQ(XGrabPointer(peer.get(), DefaultRootWindow(peer.get()), False, ButtonPressMask,
                           GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
              AlreadyGrabbed);
    backend->grab_pointer(false);
}

TEST_F(X11Window, WindowManagerCloseClosesTheEditorOnly)
{
    open_scene();
    // A window manager sends its close request only to windows that list WM_DELETE_WINDOW; others
    // it may cut off from the server altogether.
    EXPECT_TRUE(announces_wm_delete(xwin));
    scene->root.capture_flag = true;
    move(50, 50);
    button(1, true);
    pump(scene->win);
    ASSERT_TRUE(backend->is_pointer_grabbed());
    send_wm_delete(xwin);
    pump(scene->win);
    // The drag heard of it, the window is closed and gone from the server.
    EXPECT_EQ(log().back(), "lost");
    // A null reference is how the window shows that it is closed, although the object itself is
    // still there.
    EXPECT_EQ(scene->win.get_mac_window_ref(), nullptr);
    EXPECT_FALSE(backend->is_pointer_grabbed());
    const int         peer_errors = use_nbr_peer_errors();
    XWindowAttributes attr        = {};
    // Asking for a window that no longer exists raises BadWindow on the peer's connection. Exactly
    // one more error there proves that the server has dropped it.
    XGetWindowAttributes(peer.get(), xwin, &attr);
    XSync(peer.get(), False);
    EXPECT_EQ(use_nbr_peer_errors(), peer_errors + 1);
    // The button is let go before the scene opens again, so that the new window does not start in
    // the middle of a press.
    button(1, false);
    // The connection lives on: the editor opens again.
    EXPECT_FALSE(backend->is_lost());
    open_scene();
}

TEST_F(X11Window, TypingIntoAnEditFieldAndReturnValidateIt)
{
    open_scene();
    RecordingTarget target;
    ASSERT_EQ(scene->open_edit(target), 0);
    pump(scene->win);
    Window focus  = 0;
    int    revert = 0;
    XGetInputFocus(peer.get(), &focus, &revert);
    EXPECT_EQ(focus, xwin);
    // The text goes "x", "xy", "x", "xz"; Left then puts the caret before the z, and 1 gives
    // "x1z". The first key has replaced "edit me".
    for (KeySym s : {XK_x, XK_y, XK_BackSpace, XK_z, XK_Left, XK_1}) { type_key(s); }
    pump(scene->win);
    ASSERT_NE(scene->win.get_current_text_line_editor(), nullptr);
    EXPECT_EQ(scene->win.get_current_text_line_editor()->get_edit_text(), "x1z");
    type_key(XK_Return);
    pump(scene->win);
    // The log gives the final text, then 1 for a validated edit or 0 for a discarded one.
    EXPECT_EQ(target.log, (MsgLog{"finished 'x1z' 1"}));
    EXPECT_EQ(scene->win.get_current_text_line_editor(), nullptr);
}

TEST_F(X11Window, KeypadEnterValidatesAndEscapeDiscards)
{
    open_scene();
    RecordingTarget target;
    ASSERT_EQ(scene->open_edit(target), 0);
    pump(scene->win);
    type_key(XK_a);
    type_key(XK_KP_Enter);
    pump(scene->win);
    // The first field closed when it was validated, so Escape needs a new one.
    ASSERT_EQ(scene->open_edit(target), 0);
    pump(scene->win);
    type_key(XK_b);
    type_key(XK_Escape);
    pump(scene->win);
    // After Escape the target gets the text the field opened with, not the "b" typed into it.
    EXPECT_EQ(target.log, (MsgLog{"finished 'a' 1", "finished 'edit me' 0"}));
}

class CountListener : public MenuListenerInterface
{
public:
    int count = 0;

protected:
    int do_act() override
    {
        ++count;
        // Differs from the 0 that the tests expect from the menu request, so a listener's answer
        // passed on as the request's result would be noticed.
        return 7;
    }
};

// A menu with a title, a disabled line, a checked line, a separator and a sub-menu.
class X11Menu : public X11Window
{
protected:
    // The order of the entries fixes the line numbers used by the tests: 1 title, 2 Mono, 3
    // Legato, 4 Poly, 5 separator, 6 sub-menu. line_centre() depends on it as well.
    X11Menu()
    {
        plain.set_listener(plain_l);
        off.set_listener(off_l);
        checked.set_listener(checked_l);
        inner.set_listener(inner_l);
        sub.push_back(inner);
        for (MenuNodeInterface* n :
             std::vector<MenuNodeInterface*>{&title, &plain, &off, &checked, &sep, &sub})
        {
            list.push_back(*n);
        }
    }
    // Opens the menu at the pointer placed at (100, 100); the hook plays the user.
    int pop_up(std::function<void(const Rect& r)> user)
    {
        move(100, 100);
        // The request below does not return until the menu has closed, so the user's actions must
        // come from this hook, which is called with the menu's rectangle once it is shown.
        backend->use_x11_menu_presenter().set_shown_hook(std::move(user));
        MenuRequest req(list, Coord2D(0, 0));
        const int   ret = scene->win.send_message(req);
        // The hook refers to the calling test's local variables, so it must not stay installed
        // after the call.
        backend->use_x11_menu_presenter().set_shown_hook(nullptr);
        return ret;
    }
    // Screen centre of line n of a menu whose rectangle is r.
    static Coord2D line_centre(const Rect& r, int n)
    {
        int y = X11MenuPresenter::BORDER;
        for (int k = 1; k < n; ++k)
        {
            y += (k == 5) ? X11MenuPresenter::SEPARATOR_HEIGHT : X11MenuPresenter::LINE_HEIGHT;
        }
        return Coord2D(r.x1 + 30, r.y1 + y + X11MenuPresenter::LINE_HEIGHT / 2);
    }
    // Ends with XSync, so the server has processed the click by the time the hook returns and the
    // menu's loop goes on to read it.
    void user_click(const Coord2D& p)
    {
        XTestFakeMotionEvent(peer.get(), -1, p.x, p.y, CurrentTime);
        XTestFakeButtonEvent(peer.get(), 1, True, CurrentTime);
        XTestFakeButtonEvent(peer.get(), 1, False, CurrentTime);
        XSync(peer.get(), False);
    }
    // Covers the four listeners of the menu, so a total of 1 beside one listener's count of 1
    // shows that no other line ran.
    int total() const { return plain_l.count + off_l.count + checked_l.count + inner_l.count; }

    CountListener plain_l, off_l, checked_l, inner_l;
    MenuDelimiter title{"Voices"};
    // The first flag disables a line and the last one puts a check mark on it, as Legato and Poly
    // below show.
    MenuItem      plain{"Mono", false, true, false};
    MenuItem      off{"Legato", true, true, false};
    MenuItem      checked{"Poly", false, true, true};
    MenuDelimiter sep;
    MenuItem      inner{"Unison 4", false, true, false};
    MenuList      sub{"Unison"};
    MenuList      list;
};

TEST_F(X11Menu, ClickedLineRunsItsListener)
{
    open_scene();
    Rect shown;
    int  height = 0;
    EXPECT_EQ(pop_up(
                  [&](const Rect& r)
                  {
                      shown          = r;
                      // The menu is asked while it is up, from inside the hook; its root gives the
                      // height the presenter works out, to be compared with the rectangle shown.
                      auto* menu_ptr = dynamic_cast<MenuMachO*>(scene->win.use_menu());
                      height =
                          backend->use_menu_presenter().get_menu_height(*menu_ptr->use_root_menu());
                      user_click(line_centre(r, 4));
                  }),
              0);
    // Placed where MenuMachO asked: the pointer less its offset.
    EXPECT_EQ(shown.get_top_left(), Coord2D(95, 95));
    // The pointer was at (100, 100), so the menu starts 5 pixels up and left of it, and its height
    // is the one computed for its list.
    EXPECT_EQ(shown.y2 - shown.y1, height);
    EXPECT_EQ(checked_l.count, 1);
    EXPECT_EQ(total(), 1);
}

TEST_F(X11Menu, PointerHeldByAnotherClientDismissesTheMenuAtOnce)
{
    open_scene();
    // Clicks outside could never reach the menu: it would stay up for good.
    ASSERT_EQ(XGrabPointer(peer.get(), DefaultRootWindow(peer.get()), False, ButtonPressMask,
                           GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
              GrabSuccess);
    sync();
    // Stays false when all goes well: the menu cannot take the pointer, so it ends before the hook
    // is called. The actions in the hook keep a menu that opens after all from blocking the test.
    bool shown = false;
    EXPECT_EQ(pop_up(
                  [&](const Rect&)
                  {
                      shown = true;
                      user_click(Coord2D(600, 450));
                      type_key(XK_Escape);  // ends it when shown anyway
                  }),
              0);
    EXPECT_FALSE(shown);
    EXPECT_EQ(total(), 0);
    // The grab is the peer's own and would otherwise last as long as its connection.
    XUngrabPointer(peer.get(), CurrentTime);
    sync();
}

TEST_F(X11Menu, SubMenuOpensOnHoverAndItsLineCanBeChosen)
{
    open_scene();
    pop_up(
        [&](const Rect& r)
        {
            const Coord2D opener = line_centre(r, 6);
            XTestFakeMotionEvent(peer.get(), -1, opener.x, opener.y, CurrentTime);
            // The sub-menu's first line is level with the line that opens it. The click thus goes
            // 20 pixels past the right edge of the main menu, at the opener's own height.
            const int top = opener.y - X11MenuPresenter::LINE_HEIGHT / 2;
            user_click(Coord2D(r.x2 + 20, top + X11MenuPresenter::LINE_HEIGHT / 2));
        });
    EXPECT_EQ(inner_l.count, 1);
    EXPECT_EQ(total(), 1);
}

struct DismissCase
{
    const char* name;
    int         action;      // 0 title, 1 disabled line, 2 outside, 3 Escape
    int         nbr_chosen;  // after a title or a disabled line the menu stays: "Mono" is taken
};

void PrintTo(const DismissCase& c, std::ostream* os) { *os << c.name; }

class X11MenuDismiss : public X11Menu, public ::testing::WithParamInterface<DismissCase>
{
};

TEST_P(X11MenuDismiss, OnlyLinesThatCanBeChosenAnswerAndOutsideOrEscapeDismiss)
{
    open_scene();
    const DismissCase& c = GetParam();
    EXPECT_EQ(pop_up(
                  [&](const Rect& r)
                  {
                      // The first two cases click twice. Had the first click closed the menu, the
                      // second could not run Mono; it also ends the loop, which would otherwise go
                      // on waiting.
                      switch (c.action)
                      {
                      case 0:
                          user_click(line_centre(r, 1));
                          user_click(line_centre(r, 2));
                          break;
                      case 1:
                          user_click(line_centre(r, 3));
                          user_click(line_centre(r, 2));
                          break;
                      case 2: user_click(Coord2D(r.x2 + 150, r.y2 + 100)); break;
                      default:
                      {
                          const KeyCode esc = XKeysymToKeycode(peer.get(), XK_Escape);
                          XTestFakeKeyEvent(peer.get(), esc, True, CurrentTime);
                          XTestFakeKeyEvent(peer.get(), esc, False, CurrentTime);
                          XSync(peer.get(), False);
                      }
                      }
                  }),
              0);
    EXPECT_EQ(plain_l.count, c.nbr_chosen);
    // Together with the check above, this shows that the title and the disabled line ran nothing.
    EXPECT_EQ(total(), c.nbr_chosen);
    // The input is free again.
    EXPECT_EQ(XGrabKeyboard(peer.get(), DefaultRootWindow(peer.get()), False, GrabModeAsync,
                            GrabModeAsync, CurrentTime),
              GrabSuccess);
}

const DismissCase dismiss_case_arr[] = {{"TitleStaysOpen", 0, 1},
                                        {"DisabledStaysOpen", 1, 1},
                                        {"ClickOutside", 2, 0},
                                        {"Escape", 3, 0}};
INSTANTIATE_TEST_SUITE_P(Rows, X11MenuDismiss, ::testing::ValuesIn(dismiss_case_arr),
                         [](const auto& info) { return std::string(info.param.name); });

// A menu of three plain lines opened by a press on the scene, the way a push button opens one.
struct PressMenuCase
{
    const char* name;
    int         release_line;  // the line the opening click is released on; 1: where it pressed
    int         later_click;   // the line clicked afterwards, 0: none
    int         chosen;        // the line whose listener runs
};

void PrintTo(const PressMenuCase& c, std::ostream* os) { *os << c.name; }

class X11PressMenu : public X11Window, public ::testing::WithParamInterface<PressMenuCase>
{
protected:
    X11PressMenu()
    {
        for (int k = 0; k < 3; ++k)
        {
            item_arr[k].set_listener(listener_arr[k]);
            list.push_back(item_arr[k]);
        }
    }
    static Coord2D line_centre(const Rect& r, int n)
    {
        return Coord2D(r.x1 + 30, r.y1 + X11MenuPresenter::BORDER +
                                      (n - 1) * X11MenuPresenter::LINE_HEIGHT +
                                      X11MenuPresenter::LINE_HEIGHT / 2);
    }

    CountListener listener_arr[3];
    MenuItem      item_arr[3]{
             {"Init", false, true, false}, {"Copy", false, true, false}, {"Paste", false, true, false}};
    MenuList list;
};

TEST_P(X11PressMenu, OpeningClicksReleaseChoosesOnlyAfterMovingAway)
{
    const PressMenuCase& c = GetParam();
    open_scene();
    // From now on a press on the scene opens the menu from inside the delivery of that press, so
    // the pump() that delivers it returns only after the menu has closed.
    scene->root.press_menu_ptr = &list;
    Rect shown;
    int  nbr_idle_after_release = 0;
    bool released_flag          = false;
    bool clicked_flag           = false;
    backend->use_x11_menu_presenter().set_shown_hook(
        [&](const Rect& r)
        {
            // Kept for the idle callback, which needs the rectangle to aim its later click.
            shown = r;
            // The same click goes up: where it went down, or on another line.
            const Coord2D p =
                (c.release_line == 1) ? Coord2D(100, 100) : line_centre(r, c.release_line);
            XTestFakeMotionEvent(peer.get(), -1, p.x, p.y, CurrentTime);
            XTestFakeButtonEvent(peer.get(), 1, False, CurrentTime);
            XSync(peer.get(), False);
            released_flag = true;
        });
    // While the menu waits, the idle hook runs: the menu is still open then.
    const int hook_id = sys::add_modal_idle(
        [&]
        {
            // Acts once, and only after the opening click has been released.
            if (!released_flag || clicked_flag) { return; }
            if (++nbr_idle_after_release < 10) { return; }
            EXPECT_EQ(listener_arr[0].count + listener_arr[1].count + listener_arr[2].count, 0);
            clicked_flag    = true;
            const Coord2D p = (c.later_click != 0) ? line_centre(shown, c.later_click)
                                                   : Coord2D(600, 450);  // outside: dismissed
            XTestFakeMotionEvent(peer.get(), -1, p.x, p.y, CurrentTime);
            XTestFakeButtonEvent(peer.get(), 1, True, CurrentTime);
            XTestFakeButtonEvent(peer.get(), 1, False, CurrentTime);
            XSync(peer.get(), False);
        });
    move(100, 100);
    button(1, true);
    // The shown hook, the idle passes and the choice of a line all happen inside this call.
    pump(scene->win);
    // Both callbacks refer to variables of this test, so they are taken out before it ends.
    sys::remove_modal_idle(hook_id);
    backend->use_x11_menu_presenter().set_shown_hook(nullptr);
    // The menu's first line lies under the pointer.
    EXPECT_EQ(shown.get_top_left(), Coord2D(95, 95));
    for (int k = 0; k < 3; ++k)
    {
        // chosen counts lines from 1, so 0 matches no listener and stands for a dismissed menu.
        EXPECT_EQ(listener_arr[k].count, (k + 1 == c.chosen) ? 1 : 0) << "line " << k + 1;
    }
    // The later click is made only if the menu outlived the release, which is expected when the
    // button came up where it had gone down.
    EXPECT_EQ(clicked_flag, c.release_line == 1);
}

const PressMenuCase press_menu_case_arr[] = {
    {"ReleaseInPlaceThenClickLine3", 1, 3, 3},
    {"ReleaseInPlaceThenClickOutside", 1, 0, 0},
    {"ReleaseOnLine2", 2, 0, 2},
};
INSTANTIATE_TEST_SUITE_P(Rows, X11PressMenu, ::testing::ValuesIn(press_menu_case_arr),
                         [](const auto& info) { return std::string(info.param.name); });

// A menu line that asks the user in a message box, as the editor's setup menu does.
class AskListener : public MenuListenerInterface
{
public:
    std::function<void()> on_ask;
    // Stays -1 until the box has returned, so a 0 proves that it was shown and answered.
    int                   answer = -1;

protected:
    int do_act() override
    {
        // Called before the box opens, so the idle callback can tell the menu's own waiting from
        // the box's.
        if (on_ask) { on_ask(); }
        sys::SimpleMessageBox box;
        answer = box.ask("About", "Waiting", sys::SimpleMessageBox::Type_OK, 0);
        return 0;
    }
};

// Screen large enough for the box to stay clear of the scene at the top-left corner.
class X11WindowWithBox : public X11Window
{
protected:
    std::string get_screen_spec() const override { return "1280x1024x24"; }
    // Message boxes get windows on the server, their pictures from the build's bundle.
    void install_box()
    {
        sys::VarMac::use_instance().set_plugin_path(TVX_BUNDLE_DIR);
        sys::ResourceManager::use_instance().set_resource_method(
            sys::ResourceManager::ResourceMethod_BUNDLE_SHARED_INDIVIDUAL_FILES);
        backend->install_msg_box();
    }
};

// What the closed menu uncovered is drawn again while the box it opened waits.
TEST_F(X11WindowWithBox, AreaUnderAClosedMenuIsRepaintedWhileItsBoxIsUp)
{
    install_box();
    const std::vector<uint32_t> want = headless_plain_scene();
    open_scene();
    // The picture has to be right before the menu opens; any difference found later then comes
    // from what the menu covered.
    ASSERT_EQ(count_differences(want), 0u);

    AskListener   about;
    MenuItem      line{"About...", false, true, false};
    MenuList      list;
    line.set_listener(about);
    list.push_back(line);
    bool box_flag     = false;
    bool repaint_flag = false;
    Rect shown;
    about.on_ask        = [&] { box_flag = true; };
    int       nbr_idle  = 0;
    const int hook_id   = sys::add_modal_idle(
        [&]
        {
            // Does nothing while the menu is still up, nor after the repaint has been seen.
            if (!box_flag || repaint_flag) { return; }
            ++nbr_idle;
            const size_t nbr_diff = count_differences(want);
            // A second at most, then the box is answered anyway.
            if (nbr_diff == 0 || nbr_idle > 60)
            {
                // When time runs out the flag stays false, so later passes type Return again until
                // the box goes, and the check at the end reports the failure.
                repaint_flag = (nbr_diff == 0);
                XTestFakeKeyEvent(peer.get(), XKeysymToKeycode(peer.get(), XK_Return), True,
                                  CurrentTime);
                XTestFakeKeyEvent(peer.get(), XKeysymToKeycode(peer.get(), XK_Return), False,
                                  CurrentTime);
                XSync(peer.get(), False);
            }
        });
    move(100, 100);
    backend->use_x11_menu_presenter().set_shown_hook(
        [&](const Rect& r)
        {
            shown = r;
            const Coord2D p(r.x1 + 30, r.y1 + X11MenuPresenter::BORDER +
                                           X11MenuPresenter::LINE_HEIGHT / 2);
            XTestFakeMotionEvent(peer.get(), -1, p.x, p.y, CurrentTime);
            XTestFakeButtonEvent(peer.get(), 1, True, CurrentTime);
            XTestFakeButtonEvent(peer.get(), 1, False, CurrentTime);
            XSync(peer.get(), False);
        });
    MenuRequest req(list, Coord2D(0, 0));
    // Returns after the menu has closed and its listener's box has been answered. Both callbacks
    // have done their work by then and can be removed.
    scene->win.send_message(req);
    backend->use_x11_menu_presenter().set_shown_hook(nullptr);
    sys::remove_modal_idle(hook_id);
    ASSERT_TRUE(box_flag);
    EXPECT_EQ(about.answer, 0);
    // The menu lay over the scene.
    EXPECT_LT(shown.x1, SCENE_SIZE.x);
    EXPECT_LT(shown.y1, SCENE_SIZE.y);
    EXPECT_TRUE(repaint_flag) << count_differences(want) << " pixels differ";
}

// A window timer's target: counts the ticks and has the whole window drawn again at each.
class TickTarget : public MessageHandlerInterface
{
public:
    explicit TickTarget(WindowMachO& win) : _win(win) {}
    int send_message(MessageInterface& msg) override
    {
        // The timer's call comes as Notify; other messages are neither counted nor followed by a
        // redraw.
        if (dynamic_cast<Notify*>(&msg) == nullptr) { return 0; }
        ++nbr_ticks;
        // Ties the two checks together: a growing draw count shows that ticks arrive and that the
        // window is really drawn while the loop runs.
        Invalidate inv(Rect(0, 0, SCENE_SIZE.x, SCENE_SIZE.y));
        _win.send_message(inv);
        return 0;
    }
    int nbr_ticks = 0;

private:
    WindowMachO& _win;
};

struct ModalCase
{
    const char* name;
    bool        box_flag;  // a message box, else the file dialog's program
};

class X11ModalInput : public X11WindowWithBox, public ::testing::WithParamInterface<ModalCase>
{
protected:
    // Three clicks, a wheel turn and a drag on the scene, and a key typed into its edit field,
    // which has the keyboard meanwhile.
    void act_on_scene()
    {
        for (int k = 0; k < 3; ++k) { click(30, 40); }
        // Button 4 is a turn of the wheel.
        click(30, 40, 4);
        move(60, 60);
        button(1, true);
        move(90, 70);
        button(1, false);
        Window prev   = 0;
        int    revert = 0;
        // The focus goes to the scene just for the key and then back to its owner. Otherwise the
        // Return meant to close the message box would reach the scene instead.
        XGetInputFocus(peer.get(), &prev, &revert);
        XSetInputFocus(peer.get(), xwin, RevertToParent, CurrentTime);
        type_key(XK_z);
        XSetInputFocus(peer.get(), prev, RevertToParent, CurrentTime);
        sync();
    }
};

// While a modal loop holds the thread, what the user gives the editor's window is dropped, not
// replayed when the loop ends; the window is drawn and its timers tick meanwhile, and it takes
// input again afterwards.
TEST_P(X11ModalInput, InputToTheEditorIsDroppedWhileItIsDrawnAndItsTimersRun)
{
    install_box();
    // A dialog program that waits until told to go, then answers as Escape does.
    tvx::test::FakeZenity zenity("while [ ! -e \"$0.go\" ]; do sleep 0.01; done\nexit 1\n");
    open_scene();
    RecordingTarget edit;
    ASSERT_EQ(scene->open_edit(edit), 0);
    pump(scene->win);
    // A local of the test, while the window lives on in the fixture: the timer has to be cleared
    // before the test ends, as the last lines do.
    TickTarget ticks(scene->win);
    int        timer_id = 0;
    // Ticks every 0.02 seconds; the id needed to clear it is written to timer_id.
    SetTimer   timer(ticks, 0.02f, timer_id);
    ASSERT_EQ(scene->win.send_message(timer), 0);
    log().clear();

    const bool box_flag  = GetParam().box_flag;
    // 0: the user has not acted yet; 1: waiting for ticks and a drawing; 2: the loop has been told
    // to end. Each step is thus taken once, however many idle passes there are.
    int        phase     = 0;
    int        nbr_idle  = 0;
    int        ticks_at  = 0;
    int        draws_at  = 0;
    int        nbr_ticks = 0;
    int        nbr_draws = 0;
    MsgLog     seen;
    const int  hook_id = sys::add_modal_idle(
        [&]
        {
            if (phase == 0)
            {
                act_on_scene();
                // Counted from here, so ticks and drawings from before the loop do not help to
                // reach the goal.
                ticks_at = ticks.nbr_ticks;
                draws_at = scene->root.nbr_draws;
                phase    = 1;
                return;
            }
            if (phase != 1) { return; }
            // A few ticks and a drawing, two seconds at most; then the loop is ended.
            ++nbr_idle;
            nbr_ticks = ticks.nbr_ticks - ticks_at;
            nbr_draws = scene->root.nbr_draws - draws_at;
            if ((nbr_ticks < 3 || nbr_draws < 1) && nbr_idle < 120) { return; }
            // Copied while the loop still runs, which tells input delivered during the loop from
            // input replayed after it.
            seen  = log();
            phase = 2;
            // The message box is answered by Return. The dialog program polls for a file named
            // after its own path with .go added, and leaves once that file exists.
            if (box_flag) { type_key(XK_Return); }
            else { tvx::test::write_file(zenity.get_dir() + "/zenity.go", ""); }
        });
    if (box_flag)
    {
        sys::SimpleMessageBox box;
        EXPECT_EQ(box.ask("About", "Waiting", sys::SimpleMessageBox::Type_OK, 0), 0);
    }
    else
    {
        std::string answer;
        // The program's exit code 1 has to come back as a cancelled dialog.
        EXPECT_EQ(sys::run_dialog({"zenity", "--file-selection"}, answer),
                  sys::DialogOutcome_CANCELLED);
    }
    sys::remove_modal_idle(hook_id);
    // If the loop never called the idle callback, the empty logs below would mean nothing.
    ASSERT_EQ(phase, 2) << "the loop never waited";
    EXPECT_GE(nbr_ticks, 3);
    EXPECT_GE(nbr_draws, 1);
    EXPECT_EQ(seen, MsgLog{});

    // Nothing arrives late, and the edit field still holds its text.
    for (int k = 0; k < 3; ++k)
    {
        // Several rounds, so that input merely held back has time to show up.
        sync();
        pump(scene->win);
    }
    EXPECT_EQ(log(), MsgLog{});
    ASSERT_NE(scene->win.get_current_text_line_editor(), nullptr);
    // A z that got through would have replaced the text, since the first key typed does so.
    EXPECT_EQ(scene->win.get_current_text_line_editor()->get_edit_text(), "edit me");

    // The window takes the user's input again.
    type_key(XK_Return);
    pump(scene->win);
    // The unchanged text is validated, so the field still takes keys after the loop.
    EXPECT_EQ(edit.log, (MsgLog{"finished 'edit me' 1"}));
    click(30, 40);
    pump(scene->win);
    EXPECT_EQ(log(),
              (MsgLog{"click 30,40 s1 a0 d0 z30,40,30,40", "click 30,40 s0 a0 d0 z30,40,30,40"}));
    ClearTimer clear(timer_id);
    scene->win.send_message(clear);
}

// A drag begun before a box opens ends with its release, given while the box is up: delivered
// once the box is gone, so that the control is not left held.
TEST_F(X11ModalInput, ReleaseOfAPressMadeBeforeTheBoxEndsTheDragAfterIt)
{
    install_box();
    open_scene();
    scene->root.capture_flag = true;
    log().clear();
    move(50, 50);
    button(1, true);
    pump(scene->win);
    // The press is delivered before the box opens. That sets this case apart from a press made
    // during the loop, which is dropped along with its release.
    ASSERT_EQ(log(), (MsgLog{"click 50,50 s1 a0 d0 z50,50,50,50"}));
    bool      done_flag = false;
    const int hook_id   = sys::add_modal_idle(
        [&]
        {
            if (done_flag) { return; }
            done_flag = true;
            // The pointer moves while the box is up. The move is not reported by itself, but the
            // release after it carries the new position.
            move(60, 55);
            button(1, false);
            type_key(XK_Return);
        });
    sys::SimpleMessageBox box;
    EXPECT_EQ(box.ask("About", "Waiting", sys::SimpleMessageBox::Type_OK, 0), 0);
    sys::remove_modal_idle(hook_id);
    ASSERT_TRUE(done_flag);
    pump(scene->win);
    // The late release makes the root give up the capture, hence the "lost" after it.
    EXPECT_EQ(log(), (MsgLog{"click 50,50 s1 a0 d0 z50,50,50,50",
                             "click 60,55 s0 a0 d0 z60,55,60,55", "lost"}));
    EXPECT_FALSE(backend->is_pointer_grabbed());
}

INSTANTIATE_TEST_SUITE_P(Loops, X11ModalInput,
                         ::testing::Values(ModalCase{"MessageBox", true},
                                           ModalCase{"FileDialog", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A knob in a top-level window: a drag whose window is unmapped loses its grab, and the knob
// hears of it at once.
TEST_F(X11Fixture, UnmappedWindowEndsTheDragOfAKnob)
{
    MouseMode     mode{PersistentMouseSettings::ENHANCED};
    HostWindow    host{Rect(0, 0, 300, 200)};
    WindowMachO   win(Coord2D(300, 200), *backend);
    CtrlGroupItem root;
    Knob          knob;
    Log           log;
    SpyListener   spy{"l", log};
    ASSERT_EQ(0, open_pot_window(knob, spy, root, win, host));
    const Window xwin = window_of(win);
    ASSERT_TRUE(pump_until(win,
                           [&]
                           {
                               XWindowAttributes attr = {};
                               XGetWindowAttributes(peer.get(), xwin, &attr);
                               return attr.map_state == IsViewable;
                           }));
    // Presses the knob and drags it up by 10 pixels, which starts the drag that the checks below
    // confirm.
    move(55, 40);
    button(1, true);
    pump(win);
    move(55, 30);
    pump(win);
    // These have to hold first, or their opposites after the unmapping would prove nothing.
    ASSERT_TRUE(knob.is_pressed());
    ASSERT_TRUE(backend->is_pointer_grabbed());
    ASSERT_TRUE(backend->is_cursor_hidden());
    EXPECT_GE(count_of(value_calls(log), "reserve 200"), 1);

    // From here on, a "reserve 200" in the log can only come from a knob that still believes it is
    // held.
    log.clear();
    // The server ends a pointer grab by itself when the grabbing window stops being viewable, so
    // the back end has to find this out and pass it on to the knob.
    XUnmapWindow(peer.get(), xwin);
    sync();
    pump(win);
    EXPECT_FALSE(knob.is_pressed());
    EXPECT_EQ(win.get_mouse_capturer(), nullptr);
    EXPECT_FALSE(backend->is_pointer_grabbed());
    EXPECT_FALSE(backend->is_cursor_hidden());
    // Let go while the window is unmapped, so the knob cannot count on a release to end its drag.
    button(1, false);
    XMapWindow(peer.get(), xwin);
    sync();
    // Longer than several periods of the knob's timer.
    const double end = sys::get_time_stamp() + 0.3;
    while (sys::get_time_stamp() < end)
    {
        pump(win);
        // Waits up to 0.03 seconds for the server, which keeps the loop from spinning while timers
        // still get their turn in pump().
        backend->wait_connection(0.03);
    }
    EXPECT_EQ(count_of(value_calls(log), "reserve 200"), 0);
    EXPECT_FALSE(knob.is_pressed());
    EXPECT_FALSE(backend->is_cursor_hidden());
    // The knob's periodic timer must have been removed too, not merely have gone silent.
    EXPECT_EQ(win.get_nbr_timer_records(), 0);
    win.close();
}

TEST_F(X11Fixture, DestroyedParentIsForgottenWithoutFurtherErrors)
{
    tvx::test::LogCapture logs;
    HostWindow            host{Rect(20, 30, 320, 230)};
    // Created by the peer, as a plug-in host would own it: the back end has no say in when it
    // goes.
    const Window          host_win = make_host_window(host.global_bounds);
    host.native_id                 = host_win;
    WindowMachO win(Coord2D(300, 200), *backend);
    ASSERT_EQ(win.open(&host), 0);
    pump(win);
    const int errors = X11Backend::get_nbr_errors();
    // Destroying a window destroys its children, so the editor's window disappears along with it.
    XDestroyWindow(peer.get(), host_win);
    sync();
    // A second of invalidations at the usual rate.
    const double end = sys::get_time_stamp() + 1.0;
    while (sys::get_time_stamp() < end)
    {
        // Drawing is asked for in both ways on every round. A request still sent to the dead
        // window would add to the error count compared below.
        win.invalidate_all();
        Invalidate inv(0, 0, 300, 200);
        win.send_message(inv);
        pump(win);
        backend->wait_connection(1.0 / 60);
    }
    EXPECT_EQ(X11Backend::get_nbr_errors(), errors);
    EXPECT_EQ(win.get_mac_window_ref(), nullptr);
    // Logged once, although the loop goes round many times.
    EXPECT_EQ(count_containing(logs, "was destroyed, no longer drawn"), 1);
    win.close();
}

// XSetErrorHandler and XSetIOErrorHandler return the handler they replace. Setting the test's own
// and getting the same one back shows that the back end has not left another in place, without
// changing anything.
TEST_F(X11Fixture, ErrorHandlersStayTheProcesssOwn)
{
    // The fixture installed the test's handlers before opening the back end.
    EXPECT_EQ(XSetErrorHandler(&count_peer_error), &count_peer_error);
    EXPECT_EQ(XSetIOErrorHandler(&ignore_io_error), &ignore_io_error);

    // An error of the back end's own request is logged by the back end, not by the test.
    {
        tvx::test::LogCapture log;
        const int             peer_before = use_nbr_peer_errors();
        const int             own_before  = X11Backend::get_nbr_errors();
        HostWindow            host{Rect(0, 0, 100, 100), 0x3FFFFFF};  // no such window
        WindowMachO           win(Coord2D(100, 100), *backend);
        EXPECT_EQ(win.open(&host), -1);
        EXPECT_GT(X11Backend::get_nbr_errors(), own_before);
        // The peer's count grows when the test's handler is called, so an unchanged count shows
        // that the error went to the back end alone.
        EXPECT_EQ(use_nbr_peer_errors(), peer_before);
        EXPECT_GE(count_containing(log, "X11Backend: X error"), 1);
    }
    // One on the test's own connection reaches the test's handler, while the back end is open
    // and after it closed.
    for (int k = 0; k < 2; ++k)
    {
        const int peer_before = use_nbr_peer_errors();
        const int own_before  = X11Backend::get_nbr_errors();
        // Mapping a window that does not exist raises an error on the peer's connection.
        XMapWindow(peer.get(), 0x3FFFFFF);
        // XMapWindow has no reply, so its error is known only after this round trip.
        XSync(peer.get(), False);
        EXPECT_EQ(use_nbr_peer_errors(), peer_before + 1) << k;
        EXPECT_EQ(X11Backend::get_nbr_errors(), own_before) << k;
        // The first round closes the back end, so the second runs without one; resetting again
        // then does nothing.
        backend.reset();
        EXPECT_EQ(XSetErrorHandler(&count_peer_error), &count_peer_error) << k;
        EXPECT_EQ(XSetIOErrorHandler(&ignore_io_error), &ignore_io_error) << k;
    }
}

TEST_F(X11Fixture, ChildOfTheHostWindowAtTheMaximumSize)
{
    HostWindow   host{Rect(20, 30, 520, 430)};
    const Window host_win = make_host_window(host.global_bounds);
    host.native_id        = host_win;
    WindowMachO win(Coord2D(320, 240), *backend);
    // The window is 320 x 240 for now, but its X window is expected at the maximum size, 360 x
    // 260, from the start.
    win.set_max_size(Coord2D(360, 260));
    ASSERT_EQ(win.open(&host), 0);
    sync();
    Window       root = 0, parent = 0;
    Window*      children = nullptr;
    unsigned int nbr      = 0;
    // Asked for the parent alone, but Xlib also allocates the list of children, which the caller
    // has to free.
    XQueryTree(peer.get(), window_of(win), &root, &parent, &children, &nbr);
    if (children != nullptr) { XFree(children); }
    EXPECT_EQ(parent, host_win);
    XWindowAttributes attr = {};
    XGetWindowAttributes(peer.get(), window_of(win), &attr);
    EXPECT_EQ(Coord2D(attr.width, attr.height), Coord2D(360, 260));
    win.close();
}

TEST_F(X11Fixture, XErrorsAreLoggedAndABadParentFailsTheOpen)
{
    tvx::test::LogCapture log;
    const int             before = X11Backend::get_nbr_errors();
    HostWindow            host{Rect(0, 0, 100, 100), 0x3FFFFFF};  // no such window
    WindowMachO           win(Coord2D(100, 100), *backend);
    // X reports errors after the request, so open() can give -1 only once it has heard from the
    // server.
    EXPECT_EQ(win.open(&host), -1);
    EXPECT_GT(X11Backend::get_nbr_errors(), before);
    EXPECT_GE(count_containing(log, "X11Backend: X error"), 1);
}

TEST_F(X11Fixture, LostServerEndsNothingButTheBackEnd)
{
    HostWindow  host{Rect(0, 0, 100, 100)};
    WindowMachO win(Coord2D(100, 100), *backend);
    ASSERT_EQ(win.open(&host), 0);
    server->stop();
    // The loss shows when the connection is next used, so up to three rounds of at most one second
    // are allowed for it.
    for (int k = 0; k < 3 && !backend->is_lost(); ++k)
    {
        backend->pump(win);
        backend->wait_connection(1.0);
    }
    EXPECT_TRUE(backend->is_lost());
    // With the connection gone these calls must still return: pump() handles nothing and
    // create_surface() gives null. Closing the window has to work as well.
    EXPECT_EQ(backend->pump(win), 0);
    backend->hide_cursor();
    backend->warp_cursor(Coord2D(3, 3));
    EXPECT_EQ(backend->create_surface(Coord2D(10, 10)), nullptr);
    win.close();
}

TEST_F(X11Fixture, SelectorTakesX11WhenTheDisplayOpensAndHeadlessOtherwise)
{
    tvx::test::LogCapture log;
    auto                  x11 = BackendSelector::create(server->get_display().c_str());
    EXPECT_NE(dynamic_cast<X11Backend*>(x11.get()), nullptr);
    // No server listens on this display, so the selector has to fall back instead of failing.
    auto none = BackendSelector::create(":65000");
    EXPECT_NE(dynamic_cast<HeadlessBackend*>(none.get()), nullptr);
    EXPECT_EQ(log.count("INFO", "BackendSelector: using X11"), 1);
    EXPECT_EQ(
        log.count("INFO", "BackendSelector: no usable X11 display, using the headless back end"),
        1);
}

// A 16-bit screen stores 5, 6 and 5 bits: the back end converts, the picture stays the same
// to the visual's precision.
class X11Window16 : public X11Window
{
protected:
    std::string get_screen_spec() const override { return "640x480x16"; }
};

TEST_F(X11Window16, OtherVisualIsConverted)
{
    // Without this the test could pass on a screen that takes the pixels directly, and the
    // conversion would go untested.
    ASSERT_FALSE(backend->get_pixel_format().direct_flag);
    const std::vector<uint32_t> want = headless_scene();
    open_scene();
    RecordingTarget target;
    ASSERT_EQ(scene->open_edit(target), 0);
    pump(scene->win);
    // The reference is the full-colour headless drawing. count_differences() passes it through
    // as_shown() before comparing, so rounding to the screen's bits is not taken for a difference.
    EXPECT_EQ(count_differences(want), 0u);
}

}  // namespace
}  // namespace pengui::test
