/*
 * Checks the X11 back end of the installer against a running X server, plus two groups of plain
 * tests for event translation and pixel conversion that need none. A server test creates a window
 * through the back end, then uses `peer` to look at it or act on it from outside. Requests on the
 * two displays are ordered only by XSync, so each side is synced before the other one reads its
 * effects. Page tests first draw the same phase on the headless back end and then compare those
 * pixels with a screenshot. The last tests cover X errors, a lost server and a display that cannot
 * be opened.
 */
#include "InstallerX11Fixture.h"

#include "Questrel3/InstallWindow.h"
#include "Questrel3/PictureControls.h"
#include "Questrel3/WindowPhases.h"
#include "support/FakeZenity.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <thread>

namespace
{

using installer::platform::Event;
using tvx::test::InstallerX11Fixture;

// The translation needs no server.
TEST(InstallerX11Events, ButtonsMotionAndCloseRequest)
{
    // The atom is handed to the translation as an argument, so any number will do here; the close
    // rows below only need to match it or miss it.
    constexpr unsigned long WM_DELETE = 77;
    struct Row
    {
        const char* what_0;
        XEvent      xev;
        // When this is false the loop stops before reading `kind`, so the kinds in those rows
        // carry no meaning.
        bool        taken_flag;
        Event::Kind kind;
    };
    const auto button = [](int type, unsigned b)
    {
        XEvent e         = {};
        e.type           = type;
        e.xbutton.button = b;
        e.xbutton.x      = 12;
        e.xbutton.y      = -7;  // a drag goes on outside the window
        // Differs from x on purpose: a translation that read the root coordinate would give 500
        // where the loop expects 12.
        e.xbutton.x_root = 500;
        return e;
    };
    const auto motion = [](unsigned state)
    {
        XEvent e         = {};
        e.type           = MotionNotify;
        // Only this mask separates a drag from a move. Shift alone must stay MOUSE_MOVED, while a
        // held button 1 or 3 makes it MOUSE_DRAGGED.
        e.xmotion.state  = state;
        e.xmotion.x      = 12;
        e.xmotion.y      = -7;
        e.xmotion.x_root = 500;
        return e;
    };
    const auto client = [](long what, int format)
    {
        XEvent e            = {};
        e.type              = ClientMessage;
        e.xclient.format    = format;
        e.xclient.data.l[0] = what;
        return e;
    };
    XEvent key          = {};
    key.type            = KeyPress;
    // Buttons 4 and 5 are the wheel under X11, which reports it as presses and releases; both must
    // be refused, or scrolling would click. The message with WM_DELETE + 1 shows that the atom's
    // value is compared, not just the event type.
    const Row row_arr[] = {
        {"press", button(ButtonPress, Button1), true, Event::MOUSE_DOWN},
        {"right press", button(ButtonPress, Button3), true, Event::MOUSE_DOWN},
        {"release", button(ButtonRelease, Button1), true, Event::MOUSE_UP},
        {"wheel", button(ButtonPress, Button4), false, Event::MOUSE_DOWN},
        {"wheel release", button(ButtonRelease, 5), false, Event::MOUSE_UP},
        {"move", motion(ShiftMask), true, Event::MOUSE_MOVED},
        {"drag", motion(Button1Mask | ShiftMask), true, Event::MOUSE_DRAGGED},
        {"right drag", motion(Button3Mask), true, Event::MOUSE_DRAGGED},
        {"close request", client(long(WM_DELETE), 32), true, Event::COMMAND},
        {"other message", client(long(WM_DELETE + 1), 32), false, Event::COMMAND},
        {"key", key, false, Event::COMMAND},
    };
    for (const Row& r : row_arr)
    {
        Event ev;
        ASSERT_EQ(r.taken_flag, installer::platform::translate_x_event(r.xev, WM_DELETE, ev))
            << r.what_0;
        if (!r.taken_flag) { continue; }
        EXPECT_EQ(r.kind, ev.kind) << r.what_0;
        // The close request carries no pointer position, so coordinates are checked for mouse
        // events alone.
        if (r.kind != Event::COMMAND)
        {
            EXPECT_EQ(12.0f, ev.x) << r.what_0;
            EXPECT_EQ(-7.0f, ev.y) << r.what_0;
        }
    }
}

TEST(InstallerX11Pixels, FormatsOfOtherVisuals)
{
    // The masks give red 5 bits, green 6 and blue 5. For 128 the expected parts are 16 of 31, 32
    // of 63 and 16 of 31, so 0x8000 + 0x0400 + 0x0010 = 0x8410.
    installer::platform::X11PixelFormat f565{false, 0xF800, 0x07E0, 0x001F};
    EXPECT_EQ(0xFFFFu, f565.convert(255, 255, 255));
    EXPECT_EQ(0x8410u, f565.convert(128, 128, 128));
    EXPECT_EQ(0xF800u, f565.convert(255, 0, 0));
    // With 8 bits for each channel nothing is lost: 0x12, 0x34 and 0x56 land side by side as
    // 0x123456.
    installer::platform::X11PixelFormat f888{true, 0xFF0000, 0x00FF00, 0x0000FF};
    EXPECT_EQ(0x123456u, f888.convert(0x12, 0x34, 0x56));
}

// Adds nothing to the fixture and keeps its default screen, which the centring sums below take to
// be 640 by 480.
class InstallerX11 : public InstallerX11Fixture
{
};

TEST_F(InstallerX11, WindowIsUndecoratedCentredAndBroughtToTheFront)
{
    // Someone else's window first, covering the middle of the screen.
    const Window other =
        XCreateSimpleWindow(peer, DefaultRootWindow(peer), 100, 100, 300, 200, 0, 0, 0);
    // X refuses the focus to a window that is not viewable, so mapping has to come before
    // XSetInputFocus.
    XMapWindow(peer, other);
    XSetInputFocus(peer, other, RevertToParent, CurrentTime);
    // The server keeps requests in order only within one connection. Without this the installer's
    // window could be mapped before the other one and would be on top for the wrong reason.
    XSync(peer, False);

    window = std::make_unique<WindowBase>(WIN_W, WIN_H);
    ASSERT_NE(backend->use_window(), nullptr);
    EXPECT_TRUE(xwin().is_mapped());
    // Waits until the server has handled the back end's own requests; only then do the answers
    // given to `peer` describe the finished window.
    XSync(backend->use_display(), False);

    Window       root = 0;
    int          x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    // The position is relative to the parent. Here that is the root window, so x and y are screen
    // coordinates; a 400 by 300 window would have to be at (120, 90).
    XGetGeometry(peer, win_id(), &root, &x, &y, &w, &h, &border, &depth);
    EXPECT_EQ(unsigned(WIN_W), w);
    EXPECT_EQ(unsigned(WIN_H), h);
    EXPECT_EQ((640 - WIN_W) / 2, x);
    EXPECT_EQ((480 - WIN_H) / 2, y);

    // No decorations: the Motif hints' decorations field is set and empty.
    const Atom     motif  = XInternAtom(peer, "_MOTIF_WM_HINTS", False);
    Atom           type   = 0;
    int            format = 0;
    unsigned long  nbr = 0, after = 0;
    unsigned char* data_ptr = nullptr;
    // The length counts 32-bit units and the Motif hints have five of them: flags, functions,
    // decorations, input mode and status.
    ASSERT_EQ(Success, XGetWindowProperty(peer, win_id(), motif, 0, 5, False, AnyPropertyType,
                                          &type, &format, &nbr, &after, &data_ptr));
    ASSERT_EQ(5u, nbr);
    // Xlib returns format 32 data as an array of C longs, even where a long has 64 bits, so a cast
    // to a 32-bit type would read the wrong fields. Bit 2 of the flags says that the decorations
    // field counts.
    const long* hint_arr = reinterpret_cast<const long*>(data_ptr);
    EXPECT_EQ(2, hint_arr[0] & 2);
    EXPECT_EQ(0, hint_arr[2]);
    XFree(data_ptr);
    // Fixed size.
    XSizeHints hints    = {};
    long       supplied = 0;
    // Equal minimum and maximum sizes are how a client tells a window manager that the window
    // cannot be resized.
    XGetWMNormalHints(peer, win_id(), &hints, &supplied);
    EXPECT_EQ(WIN_W, hints.min_width);
    EXPECT_EQ(WIN_W, hints.max_width);
    EXPECT_EQ(WIN_H, hints.max_height);

    // Mapped raised and focused by the start-up's bring to front.
    Window focus  = 0;
    int    revert = 0;
    XGetInputFocus(peer, &focus, &revert);
    EXPECT_EQ(win_id(), focus);

    // Raised again above a window put over it.
    XRaiseWindow(peer, other);
    XSetInputFocus(peer, other, RevertToParent, CurrentTime);
    XSync(peer, False);
    // The start-up has already raised the window once, so the other window was put back on top
    // above to give this call something to do.
    installer::platform::use_backend().bring_to_front();
    XSync(backend->use_display(), False);
    Window       parent       = 0;
    Window*      child_arr    = nullptr;
    unsigned int nbr_children = 0;
    // XQueryTree lists the children from bottom to top, so the last entry is the topmost window.
    XQueryTree(peer, DefaultRootWindow(peer), &root, &parent, &child_arr, &nbr_children);
    ASSERT_GE(nbr_children, 2u);
    EXPECT_EQ(win_id(), child_arr[nbr_children - 1]) << "top of the stack";
    XFree(child_arr);
    XGetInputFocus(peer, &focus, &revert);
    EXPECT_EQ(win_id(), focus);
}

TEST_F(InstallerX11, IntroShowsTheHeadlessPixelsAndAClickMovesToTheLicence)
{
    // The expected pictures come from the same phase classes drawn headless, so a difference
    // points at the X11 path and not at the drawing of the page.
    const std::vector<uint32_t> intro_want   = headless_pixels<IntroWindow>();
    const std::vector<uint32_t> licence_want = headless_pixels<LicenseWindow>();
    // If both pages looked alike, the final comparison would pass even with the intro still on
    // screen.
    ASSERT_NE(intro_want, licence_want);

    window = std::make_unique<WindowBase>(WIN_W, WIN_H);
    {
        // The inner scope destroys the intro before the licence page is built on the same window.
        IntroWindow intro(*window);
        ASSERT_TRUE(wait_redraw()) << "drawn on expose";
        EXPECT_EQ(0, nbr_diffs(intro_want, screenshot()));

        // A safety net: the run ends on its own after 10 s of ticks if the click never lands.
        struct Watchdog : ListenerBase
        {
            explicit Watchdog(WindowBase& w) : win(w) {}
            void do_notify(const std::string&) override
            {
                // 600 ticks in 10 s means 60 ticks a second.
                if (++nbr_ticks == 600)
                {
                    fired_flag = true;
                    // Ends the run just as the click would, so `fired_flag` is what tells the two
                    // apart afterwards.
                    win.next();
                }
            }
            WindowBase& win;
            int         nbr_ticks  = 0;
            bool        fired_flag = false;
        } watchdog(*window);
        window->push_back(
            zel::mem::SharedPtr<ControlBase>(new Timer(*window, "watchdog", &watchdog)));

        // Made before the loop starts: the click has to wait in the queue until run() reads it.
        click_in_window(200, 150);
        window->run();
        EXPECT_FALSE(watchdog.fired_flag) << "the click ended the phase";
        // The phase must leave the window empty. This also covers the watchdog's timer, which was
        // given the address of an object that dies with this scope.
        EXPECT_EQ(0, window->get_nbr_controls());
    }
    LicenseWindow licence(*window);
    // The window is already on screen, so this drawing does not depend on a first expose as the
    // intro's did.
    ASSERT_TRUE(wait_redraw()) << "drawn after invalidate";
    EXPECT_EQ(0, nbr_diffs(licence_want, screenshot()));
}

// A 16-bit screen stores 5, 6 and 5 bits: the pictures are converted on their way.
class InstallerX11Depth16 : public InstallerX11Fixture
{
protected:
    std::string get_screen_spec() const override { return "640x480x16"; }
};

TEST_F(InstallerX11Depth16, OtherVisualsShowTheConvertedCanvas)
{
    // Without this check the test could run on a screen that needs no conversion and prove
    // nothing.
    ASSERT_FALSE(backend->get_pixel_format().direct_flag);
    EXPECT_EQ(0xF800u, backend->get_pixel_format().red_mask);
    const std::vector<uint32_t> want = headless_pixels<LicenseWindow>();
    window                           = std::make_unique<WindowBase>(WIN_W, WIN_H);
    LicenseWindow licence(*window);
    ASSERT_TRUE(wait_redraw());
    EXPECT_EQ(0, nbr_diffs(want, screenshot()));
}

TEST_F(InstallerX11, DraggingTheLicenceSliderScrollsAndRedraws)
{
    // The same drag on the headless back end: press on the slider's track, 50 pixels down.
    const std::vector<uint32_t> want = headless_pixels<LicenseWindow>(
        [](installer::platform::HeadlessBackend& b)
        {
            Event e;
            // One event object serves all three steps: x stays 385 throughout, and the release
            // happens at y = 100, where the drag ended.
            e.kind = Event::MOUSE_DOWN;
            e.x    = 385;
            e.y    = 50;
            b.push_event(e);
            e.kind = Event::MOUSE_DRAGGED;
            e.y    = 100;
            b.push_event(e);
            e.kind = Event::MOUSE_UP;
            b.push_event(e);
        });

    window = std::make_unique<WindowBase>(WIN_W, WIN_H);
    LicenseWindow licence(*window);
    ASSERT_TRUE(wait_redraw());
    const std::vector<uint32_t> before = screenshot();

    int    rx = 0, ry = 0;
    Window child = 0;
    // The pointer is moved in screen coordinates, whereas the slider's place is known in window
    // coordinates.
    XTranslateCoordinates(peer, win_id(), DefaultRootWindow(peer), 385, 50, &rx, &ry, &child);
    // Read before the drag, so that the later wait can tell the redraw caused by scrolling from
    // those already counted.
    const int nbr_redraws = xwin().get_nbr_redraws();
    move(rx, ry);
    button(true);
    move(rx, ry + 50);
    button(false);
    // The pointer events reach the back end through the server at their own pace, so the loop is
    // pumped until the slider has reacted.
    ASSERT_TRUE(pump_until([&] { return licence.get_scroll_val() > 0; }));
    EXPECT_FLOAT_EQ(0.25f, licence.get_scroll_val());
    ASSERT_TRUE(wait_redraw(nbr_redraws));
    const std::vector<uint32_t> after = screenshot();
    // Shows that the page really changed; matching the headless picture alone would not rule out a
    // drag ignored on both sides.
    EXPECT_NE(before, after);
    EXPECT_EQ(0, nbr_diffs(want, after));
}

TEST_F(InstallerX11, TicksComeWhileTheLoopWaits)
{
    window = std::make_unique<WindowBase>(WIN_W, WIN_H);
    // Nothing else happens: only the timer can end the phase.
    struct Counter : ListenerBase
    {
        explicit Counter(WindowBase& w) : win(w) {}
        void do_notify(const std::string&) override
        {
            // Only the third tick ends the phase. The count checked after run() must still be 3,
            // so no tick may be delivered once the phase is over.
            if (++nbr_ticks == 3) { win.next(); }
        }
        WindowBase& win;
        int         nbr_ticks = 0;
    } counter(*window);
    window->push_back(zel::mem::SharedPtr<ControlBase>(new Timer(*window, "t", &counter)));
    window->run();
    EXPECT_EQ(3, counter.nbr_ticks);
    EXPECT_EQ(0, window->get_nbr_controls());
}

TEST_F(InstallerX11, ExposedPartsAreDrawnAgain)
{
    const std::vector<uint32_t> want = headless_pixels<IntroWindow>();
    window                           = std::make_unique<WindowBase>(WIN_W, WIN_H);
    IntroWindow intro(*window);
    ASSERT_TRUE(wait_redraw());

    // A white window over the middle, then gone: the server asks for the hole again.
    const Window cover = XCreateSimpleWindow(peer, DefaultRootWindow(peer), 200, 150, 240, 180, 0,
                                             0, WhitePixel(peer, DefaultScreen(peer)));
    // The cover spans 200 to 440 across and 150 to 330 down, so its centre is the screen's centre
    // (320, 240), which is also the centre of the installer's window.
    XMapRaised(peer, cover);
    // The cover must have been on screen before it is removed, and the second sync makes sure that
    // the hole exists before the wait begins.
    XSync(peer, False);
    XUnmapWindow(peer, cover);
    XSync(peer, False);
    ASSERT_TRUE(wait_redraw());
    EXPECT_EQ(0, nbr_diffs(want, screenshot()));
}

TEST_F(InstallerX11, WhileADialogIsUpTheWindowRepaintsAndTakesNoClicks)
{
    const std::vector<uint32_t> want = headless_pixels<IntroWindow>();
    window                           = std::make_unique<WindowBase>(WIN_W, WIN_H);
    IntroWindow intro(*window);
    ASSERT_TRUE(wait_redraw());
    // Compared after the alert to show that the hole was filled without drawing the page anew.
    const int nbr_redraws = xwin().get_nbr_redraws();

    // A hole made and a click on the intro's button, both waiting when the alert comes up.
    const Window cover = XCreateSimpleWindow(peer, DefaultRootWindow(peer), 200, 150, 240, 180, 0,
                                             0, WhitePixel(peer, DefaultScreen(peer)));
    XMapRaised(peer, cover);
    XSync(peer, False);
    XUnmapWindow(peer, cover);
    click_in_window(200, 150);
    // A round trip on the back end's connection reads in the events the server has already sent;
    // False keeps them in the queue instead of throwing them away.
    XSync(backend->use_display(), False);
    {
        tvx::test::FakeZenity zenity("exit 0\n");
        // The fake exits with 0 at once, which stands for the first button, hence the answer 1.
        EXPECT_EQ(1, installer::platform::use_backend().show_alert(
                         installer::platform::AlertKind::STOP, "M", "I", {"OK"}));
        EXPECT_EQ(1u, zenity.get_runs().size());
    }
    // Taken before the next pump(), so the repaint can only have happened while show_alert was
    // running.
    EXPECT_EQ(0, nbr_diffs(want, screenshot())) << "the hole is filled";
    EXPECT_EQ(nbr_redraws, xwin().get_nbr_redraws()) << "from the last drawing, not a new pass";
    // Gives a click that was left in the queue its chance to act. It would end the intro and leave
    // no controls, as in the test of the intro's click.
    xwin().pump();
    EXPECT_EQ(1, window->get_nbr_controls()) << "the click was the dialog's";
}

// An installation that ends with a failed command: while the "Installation incomplete !" alert is
// up, the page behind it reads the final state (the failure page, a full bar, no spinner), not the
// running installation. A second connection looks at the screen while the alert waits; the
// picture is kept in $TVX_ARTEFACT_DIR (else the build's artefacts/).
TEST_F(InstallerX11, TheAlertOfAnIncompleteInstallationStandsOverItsFinalPage)
{
    // Each picture has a colour of its own, so counting pixels tells which pictures are visible.
    constexpr uint32_t RUNNING = 0x2040C0, FAILED = 0xC02020, WAIT = 0x20C040, BAR_BACK = 0x808080,
                       BAR = 0xE0E020;
    rig.solid_picture("running.png", WIN_W, WIN_H, RUNNING);
    rig.solid_picture("failed.png", WIN_W, WIN_H, FAILED);
    rig.solid_picture("wait.png", 20, 20, WAIT);
    rig.solid_picture("bar_back.png", 300, 10, BAR_BACK);
    rig.solid_picture("bar.png", 300, 10, BAR);
    rig.resource("install.back.txt", "0 0 400 300 running.png");
    rig.resource("install.failed.txt", "0 0 400 300 failed.png");
    rig.resource("install.pb.txt", "0 280 300 10 bar_back.png bar.png");
    // All four frames share one picture, so the spinner is noticed whichever frame is showing.
    for (int k = 0; k < 4; ++k) { rig.resource("install.wait_" + std::to_string(k) + ".txt", "10 200 20 20 wait.png"); }
    // Two commands succeed and the third fails, so the installation is well under way when it
    // ends.
    rig.resource("script.txt", "true\ntrue\nfalse\n");

    tvx::test::TempDir marks("tvx_installer_alert");
    // Two marker files link the threads with the fake dialog: it creates `up` once it runs and
    // then stays until `go` exists.
    const std::string  up = marks.get_path() + "/up", go = marks.get_path() + "/go";
    tvx::test::FakeZenity zenity("touch '" + up + "'\nwhile [ ! -e '" + go +
                                 "' ]; do sleep 0.01; done\nexit 0\n");
    window = std::make_unique<WindowBase>(WIN_W, WIN_H);
    InstallWindow inst(*window);
    ASSERT_TRUE(wait_redraw());
    // The window id and display name are copied here, before the thread starts, so the thread need
    // not ask the fixture while the main thread is using it.
    const Window      id      = win_id();
    const std::string display = server->get_display();

    // Counts of each colour behind the alert; the last screen taken is kept as a picture.
    std::map<uint32_t, int> seen;
    // Needs its own thread because the main one is held inside the alert until `go` is written.
    // `seen` has no lock: the main thread reads it only after join().
    std::thread             looker(
        [&]
        {
            // Gives up after 3000 waits of 10 ms, about 30 s, and carries on, so that `go` is
            // written even if the alert never came.
            for (int k = 0; k < 3000 && !std::filesystem::exists(up); ++k) { ::usleep(10000); }
            Display* dpy = XOpenDisplay(display.c_str());
            installer::platform::RgbaCanvas canvas(WIN_W, WIN_H);
            // `up` may appear before the final page has reached the screen, so the look is
            // repeated, up to 200 times with 20 ms between.
            for (int k = 0; dpy != nullptr && k < 200; ++k)
            {
                XImage* img = XGetImage(dpy, id, 0, 0, WIN_W, WIN_H, AllPlanes, ZPixmap);
                if (img == nullptr) { break; }
                // Counts must describe one screen only; adding them up would keep the colours of
                // earlier pages.
                seen.clear();
                installer::platform::Image shot;
                shot.width  = WIN_W;
                shot.height = WIN_H;
                for (int y = 0; y < WIN_H; ++y)
                {
                    for (int x = 0; x < WIN_W; ++x)
                    {
                        // Drops whatever lies above the 24 colour bits, so that the value compares
                        // with the RRGGBB constants.
                        const auto p = uint32_t(XGetPixel(img, x, y)) & 0xFFFFFF;
                        ++seen[p];
                        shot.rgba.insert(shot.rgba.end(),
                                         {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255});
                    }
                }
                XDestroyImage(img);
                // Turns the vertical axis over for the kept picture: y = 0 goes to WIN_H and y =
                // WIN_H goes to 0.
                canvas.save();
                canvas.translate(0, WIN_H);
                canvas.scale(1, -1);
                canvas.draw_image(shot, 0, 0, WIN_W, WIN_H);
                canvas.restore();
                // Stops at the first screen free of the running page and the unfilled bar. If that
                // never comes, the last counts fail the checks below.
                if (seen[RUNNING] == 0 && seen[BAR_BACK] == 0) { break; }
                ::usleep(20000);
            }
            if (dpy != nullptr) { XCloseDisplay(dpy); }
            const char*       env_0 = std::getenv("TVX_ARTEFACT_DIR");
            // A variable that is set but empty counts as unset, and the build's own directory is
            // used.
            const std::string dir   = (env_0 != nullptr && *env_0 != '\0') ? env_0 : TVX_ARTEFACT_DIR;
            std::filesystem::create_directories(dir);
            EXPECT_TRUE(canvas.write_png(dir + "/installer_incomplete_alert.png"));
            // Written last: the alert must stay up until the final look is done.
            tvx::test::write_file(go, "");
        });
    const bool ended = pump_until([&] { return inst.is_ended(); });
    tvx::test::write_file(go, "");
    // Joined before the first ASSERT, which would return from the test; destroying a thread that
    // is still joinable ends the program.
    looker.join();
    ASSERT_TRUE(ended);
    ASSERT_EQ(1u, zenity.get_runs().size());
    // The prefix is 32 characters long, 7 for "--text=" and 25 for the message, so the explanation
    // that follows it is not compared.
    EXPECT_EQ("--text=Installation incomplete !", zenity.get_runs()[0][2].substr(0, 32));
    EXPECT_EQ(0, seen[RUNNING]) << "the page of a running installation";
    EXPECT_EQ(0, seen[WAIT]) << "the spinner";
    EXPECT_EQ(0, seen[BAR_BACK]) << "an unfilled bar";
    // The bar's picture is 300 by 10, so a full bar shows exactly 3000 pixels.
    EXPECT_EQ(300 * 10, seen[BAR]);
    // The bar hides part of the failure page, so a clear majority is asked for and not an exact
    // count.
    EXPECT_GT(seen[FAILED], WIN_W * WIN_H / 2);
}

TEST_F(InstallerX11, CloseRequestIsSwallowed)
{
    window = std::make_unique<WindowBase>(WIN_W, WIN_H);
    IntroWindow intro(*window);
    ASSERT_TRUE(wait_redraw());

    Atom* atom_arr = nullptr;
    int   nbr      = 0;
    ASSERT_NE(0, XGetWMProtocols(peer, win_id(), &atom_arr, &nbr));
    const Atom wm_delete = XInternAtom(peer, "WM_DELETE_WINDOW", False);
    // The window has to announce this protocol; a window manager may otherwise cut the client's
    // connection instead of sending a message.
    EXPECT_NE(atom_arr + nbr, std::find(atom_arr, atom_arr + nbr, wm_delete));
    XFree(atom_arr);

    XEvent ev               = {};
    ev.xclient.type         = ClientMessage;
    ev.xclient.window       = win_id();
    ev.xclient.message_type = XInternAtom(peer, "WM_PROTOCOLS", False);
    ev.xclient.format       = 32;
    ev.xclient.data.l[0]    = long(wm_delete);
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is the back end.
    XSendEvent(peer, win_id(), False, NoEventMask, &ev);
    XSync(peer, False);
    // Followed by an expose of our own, so the loop has seen the message once it redraws.
    XClearArea(peer, win_id(), 0, 0, 10, 10, True);
    ASSERT_TRUE(wait_redraw());
    EXPECT_EQ(1, window->get_nbr_controls()) << "the phase goes on";
    EXPECT_TRUE(xwin().is_mapped());
}

TEST_F(InstallerX11, XErrorsAreLoggedNotFatal)
{
    window               = std::make_unique<WindowBase>(WIN_W, WIN_H);
    // The counter is not tied to one back end object, so the test compares it with its value
    // beforehand.
    const int nbr_errors = installer::platform::X11Backend::get_nbr_errors();
    // No window has this id, so the server answers with an error. Xlib's default handler would end
    // the program at that point.
    XDestroyWindow(backend->use_display(), 0x7FFFFF);
    // Errors arrive asynchronously; the round trip makes sure this one has been handled before the
    // counter is read.
    XSync(backend->use_display(), False);
    EXPECT_EQ(nbr_errors + 1, installer::platform::X11Backend::get_nbr_errors());
    bool found = false;
    for (const std::string& l : rig.log_lines("installer.log"))
    {
        // Only the start of the line and its ending remark are compared, since the text between
        // them depends on Xlib's wording.
        found |=
            l.rfind("X11Backend : X error '", 0) == 0 && l.find("ignoring...") != std::string::npos;
    }
    EXPECT_TRUE(found);
}

TEST_F(InstallerX11, LostServerEndsTheLoopInOrder)
{
    window = std::make_unique<WindowBase>(WIN_W, WIN_H);
    IntroWindow intro(*window);
    ASSERT_TRUE(wait_redraw());
    server->stop();
    // Xlib's usual reaction to a broken connection is to exit the process; here the loop has to
    // end with an exception so that the caller can clean up.
    EXPECT_THROW(window->run(), std::runtime_error);
    EXPECT_TRUE(backend->is_lost());
    const auto l = rig.log_lines("installer.log");
    EXPECT_NE(l.end(),
              std::find(l.begin(), l.end(), "X11Backend : connection to the X server lost"));
    // Everything is released without the server.
    window.reset();
}

TEST(InstallerX11NoDisplay, WindowCreationFailsThroughTheFatalPath)
{
    tvx::test::InstallerRig rig;
    tvx::test::write_installer_kit(rig);
    rig.reopen_log();
    installer::platform::X11Backend backend(":tvx-no-such-display");
    EXPECT_FALSE(backend.is_connected());
    // The global back end now points at a local object, so it must be set back before that object
    // goes out of scope. The check in between is an EXPECT, which does not leave the test early.
    installer::platform::set_backend(&backend);
    EXPECT_THROW(WindowBase(400, 300), FatalException);
    installer::platform::set_backend(&rig.backend());
    const auto l = rig.log_lines("installer.log");
    EXPECT_NE(l.end(),
              std::find(l.begin(), l.end(),
                        "X11Backend::create_window : cannot open display ':tvx-no-such-display'"));
    EXPECT_NE(l.end(), std::find(l.begin(), l.end(),
                                 "WindowBase::WindowBase : CreateNewWindow failed with err = -1"));
}

}  // namespace
