#pragma once

// A private Xvfb server, the X11 back end connected to it, and a second connection that plays
// the user (XTest input) and looks at the screen (XGetImage). Waits only on X events and XSync.

// Before the X headers, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "pengui/win/WindowMachO.h"
#include "pengui/x11/X11Backend.h"
#include "pengui/x11/X11Surface.h"

#include "support/XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace pengui::test
{

class X11Fixture : public ::testing::Test
{
protected:
    // Screen 0 of the server: width x height x depth.
    virtual std::string get_screen_spec() const { return "640x480x24"; }

    void SetUp() override
    {
        if (!tvx::test::XvfbServer::is_available())
        {
            const char* ci_ptr = std::getenv("CI");
            if (ci_ptr != nullptr && std::string(ci_ptr) == "true")
            {
                FAIL() << "Xvfb is not installed (package xvfb)";
            }
            GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
        }
        // The test's own connection gets handlers of the test's: the back end installs its
        // own only around its calls.
        XSetErrorHandler(&count_peer_error);
        XSetIOErrorHandler(&ignore_io_error);
        server = std::make_unique<tvx::test::XvfbServer>(get_screen_spec());
        ASSERT_TRUE(server->is_running());
        backend = X11Backend::open(server->get_display().c_str());
        ASSERT_NE(backend, nullptr);
        peer.reset(XOpenDisplay(server->get_display().c_str()));
        ASSERT_NE(peer, nullptr);
        // Tests may stop the server under it: Xlib must not end the test process.
        XSetIOErrorExitHandler(
            peer.get(), [](Display*, void*) {}, nullptr);
        int ev = 0, err = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(peer.get(), &ev, &err, &major, &minor));
    }

    Display* dpy() const { return backend->use_display(); }

    // X errors of the test's own connection since the process started.
    static int& use_nbr_peer_errors()
    {
        static int nbr = 0;
        return nbr;
    }
    static int count_peer_error(Display*, XErrorEvent*)
    {
        ++use_nbr_peer_errors();
        return 0;
    }
    // Tests may stop the server under the test's connection.
    static int ignore_io_error(Display*) { return 0; }

    // Everything the user did has reached the server, and what it sent reached the back end.
    void sync()
    {
        XSync(peer.get(), False);
        XSync(dpy(), False);
    }
    void move(int x, int y)
    {
        XTestFakeMotionEvent(peer.get(), -1, x, y, CurrentTime);
        sync();
    }
    void button(unsigned b, bool down)
    {
        XTestFakeButtonEvent(peer.get(), b, down ? True : False, CurrentTime);
        sync();
    }
    void click(int x, int y, unsigned b = 1)
    {
        move(x, y);
        button(b, true);
        button(b, false);
    }
    void key(KeySym sym, bool down)
    {
        XTestFakeKeyEvent(peer.get(), XKeysymToKeycode(peer.get(), sym), down ? True : False,
                          CurrentTime);
        sync();
    }
    void type_key(KeySym sym)
    {
        key(sym, true);
        key(sym, false);
    }
    // The window manager's close, as a client message from the user's connection.
    void send_wm_delete(Window win)
    {
        XEvent ev               = {};
        ev.xclient.type         = ClientMessage;
        ev.xclient.window       = win;
        ev.xclient.message_type = XInternAtom(peer.get(), "WM_PROTOCOLS", False);
        ev.xclient.format       = 32;
        ev.xclient.data.l[0]    = long(XInternAtom(peer.get(), "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1]    = CurrentTime;
        XSendEvent(peer.get(), win, False, NoEventMask, &ev);
        XSync(peer.get(), False);
    }
    // Whether the window takes the window manager's close as a message.
    bool announces_wm_delete(Window win)
    {
        Atom* atom_arr = nullptr;
        int   nbr      = 0;
        bool  found    = false;
        if (XGetWMProtocols(peer.get(), win, &atom_arr, &nbr) != 0)
        {
            const Atom wm_delete = XInternAtom(peer.get(), "WM_DELETE_WINDOW", False);
            for (int k = 0; k < nbr; ++k) { found |= (atom_arr[k] == wm_delete); }
            XFree(atom_arr);
        }
        return found;
    }
    // A host's top-level window of the test's own, mapped.
    Window make_host_window(const Rect& r)
    {
        const Window win =
            XCreateSimpleWindow(peer.get(), DefaultRootWindow(peer.get()), r.x1, r.y1,
                                unsigned(r.x2 - r.x1), unsigned(r.y2 - r.y1), 0, 0, 0);
        XMapWindow(peer.get(), win);
        sync();
        return win;
    }
    Coord2D pointer()
    {
        Window       r = 0, c = 0;
        int          rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        XQueryPointer(peer.get(), DefaultRootWindow(peer.get()), &r, &c, &rx, &ry, &wx, &wy, &mask);
        return Coord2D(rx, ry);
    }

    // One turn of the window's loop, then the server has every request it made.
    void pump(WindowMachO& win)
    {
        backend->pump(win);
        XSync(dpy(), False);
    }
    // Turns until done() holds; false when the server stays silent.
    template <class Done> bool pump_until(WindowMachO& win, Done done)
    {
        for (int k = 0; k < 50; ++k)
        {
            pump(win);
            if (done()) { return true; }
            backend->wait_connection(0.2);
        }
        return false;
    }

    static Window window_of(const WindowMachO& win)
    {
        auto* surf_ptr = dynamic_cast<X11Surface*>(win.use_surface());
        return (surf_ptr != nullptr) ? surf_ptr->get_window() : 0;
    }

    // A channel of a pixel widened to 8 bits from the visual's mask.
    static uint32_t widen(unsigned long pixel, unsigned long mask)
    {
        if (mask == 0) { return 0; }
        int shift = 0;
        while (((mask >> shift) & 1) == 0) { ++shift; }
        const unsigned long max = mask >> shift;
        return uint32_t(((pixel & mask) >> shift) * 255 / max);
    }
    static uint32_t to_rgb(unsigned long pixel, const XImage& img)
    {
        return (widen(pixel, img.red_mask) << 16) | (widen(pixel, img.green_mask) << 8) |
               widen(pixel, img.blue_mask);
    }
    // 0x00RRGGBB as the screen shows it, widened the same way.
    uint32_t as_shown(uint32_t rgb) const
    {
        const X11PixelFormat& f = backend->get_pixel_format();
        const uint32_t        p = f.convert(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
        return (widen(p, f.red_mask) << 16) | (widen(p, f.green_mask) << 8) | widen(p, f.blue_mask);
    }

    // The window's pixels as 0x00RRGGBB, rows top to bottom.
    std::vector<uint32_t> screenshot(Window win, const Coord2D& size)
    {
        sync();
        std::vector<uint32_t> rgb;
        XImage* img = XGetImage(peer.get(), win, 0, 0, unsigned(size.x), unsigned(size.y),
                                AllPlanes, ZPixmap);
        if (img == nullptr) { return rgb; }
        for (int y = 0; y < size.y; ++y)
        {
            for (int x = 0; x < size.x; ++x) { rgb.push_back(to_rgb(XGetPixel(img, x, y), *img)); }
        }
        XDestroyImage(img);
        return rgb;
    }

    struct PeerCloser
    {
        void operator()(Display* d) const { XCloseDisplay(d); }
    };

    // Destroyed in reverse: the user's connection, the back end, then the server.
    std::unique_ptr<tvx::test::XvfbServer> server;
    std::unique_ptr<X11Backend>            backend;
    std::unique_ptr<Display, PeerCloser>   peer;
};

}  // namespace pengui::test
