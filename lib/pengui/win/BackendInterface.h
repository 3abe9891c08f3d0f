#pragma once

#include "pengui/geom/Coord2D.h"
#include "pengui/win/SurfaceInterface.h"

#include <memory>

namespace pengui
{

class MenuPresenterInterface;
class WindowMachO;
struct PlatformEvent;

// The platform under the toolkit's windows: headless for tests and CI, X11 for real use.
class BackendInterface
{
public:
    BackendInterface()                                   = default;
    BackendInterface(const BackendInterface&)            = delete;
    BackendInterface& operator=(const BackendInterface&) = delete;
    virtual ~BackendInterface()                          = default;

    // A surface for a window of this (maximum) size; null when the platform cannot make one.
    virtual std::unique_ptr<SurfaceInterface> create_surface(const Coord2D& size) = 0;

    // Pop-up menus of every window of this back end.
    virtual MenuPresenterInterface& use_menu_presenter() = 0;
    // The pointer's position and the main screen's size, in screen coordinates.
    virtual Coord2D get_mouse_pos() const   = 0;
    virtual Coord2D get_screen_size() const = 0;

    // The pointer's look and place, asked by drags that hold it still.
    virtual void hide_cursor()                   = 0;
    virtual void show_cursor()                   = 0;
    virtual void warp_cursor(const Coord2D& pos) = 0;
    // Held during a capture, so that a drag leaving the window still arrives.
    virtual void grab_pointer(bool /*flag*/) {}
    // Keyboard input to the plug-in's window (true) or back to the host (false).
    virtual void set_keyboard_focus(bool flag) = 0;
    // Takes the oldest waiting event; false when none waits.
    virtual bool next_event(PlatformEvent& ev) = 0;
    // Waits for an event at most until the time stamp (seconds), so timers fall due.
    virtual void wait_event_until(double time_s) = 0;
    // The window's idle pass begins: a back end with a connection hands it the events waiting
    // for it, without blocking. Headless events wait for the test's pump.
    virtual void deliver_events(WindowMachO& /*window*/) {}
    // A modal loop (menu, message box, dialog) waits: of the window's waiting events only those
    // that ask for drawing, so that what a closed menu uncovered is drawn again; the others wait
    // for the loop's end.
    virtual void deliver_drawing(WindowMachO& /*window*/) {}
    // The idle pass has drawn: what it drew goes out now.
    virtual void flush_output() {}
};

}  // namespace pengui
