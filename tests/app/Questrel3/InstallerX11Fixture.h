#pragma once

// The installer on a private Xvfb server through its X11 back end, a second connection that
// plays the user (XTest) and looks at the screen (XGetImage), and headless renderings of the
// same phases to compare with. Waits only on X events and XSync.

// Before the X headers, whose macros (None, Bool, Status) clash with names in them.
#include <gtest/gtest.h>

#include "Questrel3/HeadlessBackend.h"
#include "Questrel3/WindowBase.h"
#include "Questrel3/X11Backend.h"

#include "InstallerKit.h"
#include "support/XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tvx::test
{

class InstallerX11Fixture : public ::testing::Test
{
protected:
    static constexpr int WIN_W = 400;
    static constexpr int WIN_H = 300;

    // Screen 0 of the server: width x height x depth.
    virtual std::string get_screen_spec() const { return "640x480x24"; }

    void SetUp() override
    {
        if (!XvfbServer::is_available())
        {
            const char* ci_0 = std::getenv("CI");
            if (ci_0 != nullptr && std::string(ci_0) == "true")
            {
                FAIL() << "Xvfb is not installed (package xvfb)";
            }
            GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
        }
        write_installer_kit(rig);
        // Pictures with detail and partly transparent pixels, so a wrong blend or placement shows.
        gradient("intro_0.png", 200, 60, 0);
        gradient("intro_1.png", 200, 60, 1);
        gradient("intro_2.png", 200, 60, 2);
        rig.resource("intro.back.txt", "100 120 200 60 intro_0.png intro_1.png intro_2.png");
        gradient("lic_back.png", WIN_W, WIN_H, 3);
        gradient("lic_page.png", 200, 400, 4);
        rig.resource("license.back.txt", "0 0 400 300 lic_back.png");
        rig.resource("license.scroll.txt", "10 10 200 100 lic_page.png");
        rig.reopen_log();

        // The test's own connection gets handlers of the test's; the back end's own pass other
        // connections' troubles on to them.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        XSetIOErrorHandler([](Display*) { return 0; });
        server = std::make_unique<XvfbServer>(get_screen_spec());
        ASSERT_TRUE(server->is_running());
        peer = XOpenDisplay(server->get_display().c_str());
        ASSERT_NE(peer, nullptr);
        // Tests may stop the server under the user's connection.
        XSetIOErrorExitHandler(
            peer, [](Display*, void*) {}, nullptr);
        int ev = 0, err = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(peer, &ev, &err, &major, &minor));
        // The pointer starts away from the window, so no control shows its pointer-over picture.
        move(0, 0);
        backend = std::make_unique<installer::platform::X11Backend>(server->get_display().c_str());
        ASSERT_TRUE(backend->is_connected());
        installer::platform::set_backend(backend.get());
    }

    void TearDown() override
    {
        window.reset();
        installer::platform::set_backend(&rig.backend());
        backend.reset();
        if (peer != nullptr) { XCloseDisplay(peer); }
        peer = nullptr;
        server.reset();
    }

    void gradient(const std::string& name, int w, int h, int seed)
    {
        std::vector<uint8_t> px;
        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                const uint8_t a = ((x / 8 + y / 8 + seed) % 3 == 0) ? 128 : 255;
                px.insert(px.end(), {uint8_t(x * 3 + seed * 40), uint8_t(y * 2 + seed * 17),
                                     uint8_t((x ^ y) + seed * 60), a});
            }
        }
        rig.resource(name, InstallerRig::make_png(w, h, px));
    }

    installer::platform::X11Window& xwin() { return *backend->use_window(); }
    Window                          win_id() { return Window(xwin().get_window()); }

    // Turns of the window's loop until done holds, waiting on the connection in between; false
    // when the server stays silent.
    bool pump_until(const std::function<bool()>& done)
    {
        Display* dpy = backend->use_display();
        for (int k = 0; k < 100; ++k)
        {
            XSync(peer, False);
            xwin().pump();
            XSync(dpy, False);
            if (done()) { return true; }
            pollfd pfd{ConnectionNumber(dpy), POLLIN, 0};
            ::poll(&pfd, 1, 100);
        }
        return false;
    }
    // A drawing pass after the one counted before has reached the server.
    bool wait_redraw(int before)
    {
        return pump_until([&] { return xwin().get_nbr_redraws() > before; });
    }
    bool wait_redraw() { return wait_redraw(xwin().get_nbr_redraws()); }

    void move(int x, int y)
    {
        XTestFakeMotionEvent(peer, -1, x, y, CurrentTime);
        XSync(peer, False);
    }
    void button(bool down)
    {
        XTestFakeButtonEvent(peer, 1, down ? True : False, CurrentTime);
        XSync(peer, False);
    }
    // Window position → screen position.
    void click_in_window(int x, int y)
    {
        int    rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(peer, win_id(), DefaultRootWindow(peer), x, y, &rx, &ry, &child);
        move(rx, ry);
        button(true);
        button(false);
    }

    // The window's pixel values as the screen stores them, rows top to bottom.
    std::vector<uint32_t> screenshot()
    {
        XSync(backend->use_display(), False);
        XSync(peer, False);
        std::vector<uint32_t> rgb;
        XImage* img = XGetImage(peer, win_id(), 0, 0, WIN_W, WIN_H, AllPlanes, ZPixmap);
        if (img == nullptr) { return rgb; }
        for (int y = 0; y < WIN_H; ++y)
        {
            for (int x = 0; x < WIN_W; ++x) { rgb.push_back(uint32_t(XGetPixel(img, x, y))); }
        }
        XDestroyImage(img);
        return rgb;
    }
    // A canvas's pixels as the screen's visual stores them.
    std::vector<uint32_t> pixels_of(const installer::platform::RgbaCanvas& canvas) const
    {
        const installer::platform::X11PixelFormat& fmt = backend->get_pixel_format();
        std::vector<uint32_t>                      px;
        for (int y = 0; y < canvas.get_height(); ++y)
        {
            for (int x = 0; x < canvas.get_width(); ++x)
            {
                const uint32_t p = canvas.get_pixel(x, y);
                px.push_back(fmt.convert(uint8_t(p >> 24), uint8_t(p >> 16), uint8_t(p >> 8)));
            }
        }
        return px;
    }
    // What the headless back end draws for a phase made on a fresh window of its own, after
    // the scripted events.
    template <class Phase>
    std::vector<uint32_t>
    headless_pixels(const std::function<void(installer::platform::HeadlessBackend&)>& script = {})
    {
        installer::platform::set_backend(&rig.backend());
        std::vector<uint32_t> rgb;
        {
            WindowBase hw(WIN_W, WIN_H);
            Phase      phase(hw);
            if (script)
            {
                script(rig.backend());
                hw.run();
            }
            rig.backend()._window_ptr->redraw();
            rgb = pixels_of(rig.backend()._window_ptr->_canvas);
        }
        installer::platform::set_backend(backend.get());
        return rgb;
    }
    // Number of pixels that differ.
    static int nbr_diffs(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        if (a.size() != b.size()) { return -1; }
        int n = 0;
        for (size_t k = 0; k < a.size(); ++k) { n += (a[k] != b[k]) ? 1 : 0; }
        return n;
    }

    InstallerRig                                     rig;
    std::unique_ptr<XvfbServer>                      server;
    Display*                                         peer = nullptr;
    std::unique_ptr<installer::platform::X11Backend> backend;
    std::unique_ptr<WindowBase>                      window;
};

}  // namespace tvx::test
