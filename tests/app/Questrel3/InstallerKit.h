/*
 * Fills a rig with the texts and pictures the installer's phases read, then queues scripted mouse
 * input on a headless backend. The fixture calls the kit writer first, and each test then
 * overwrites the few resources it cares about. The click points used in the tests depend on the
 * rectangles set here, so moving a control means changing those points too.
 */
#pragma once

#include "InstallerRig.h"

#include "Questrel3/Platform.h"

#include <string>

namespace tvx::test
{

// A whole installer bundle's resources in a rig: a 400 x 300 window, every phase's controls at
// known rectangles with small pictures, and the alert texts. Activation texts and the script are
// the test's.
inline void write_installer_kit(InstallerRig& rig)
{
    rig.resource("log_name.txt", "installer.log");
    // On a 640 x 480 screen the display test expects this window centred: (640 - 400) / 2 = 120
    // across, (480 - 300) / 2 = 90 down.
    rig.resource("window.txt", "400 300");
    rig.resource("window_type.txt", "kSimpleWindowClass");
    rig.resource("error.unexpected.txt", "Unexpected");
    rig.resource("explanation.unexpected.txt", "Send the log");
    rig.resource("error.license_not_accept.txt", "Declined");
    rig.resource("explanation.license_not_accept.txt", "Bye");
    rig.resource("error.select_format.txt", "No format");
    rig.resource("explanation.select_format.txt", "Choose one");
    rig.solid_picture("p.png", 4, 4, 0x404040);
    rig.solid_picture("page.png", 200, 300, 0xE0E0E0);
    rig.solid_picture("track.png", 10, 200, 0x202020);
    rig.solid_picture("thumb.png", 10, 20, 0xFFFFFF);
    // The leading space parts the last number from the first name: "0 0 100 50" becomes "0 0 100
    // 50 p.png p.png p.png".
    const std::string three = " p.png p.png p.png";
    rig.resource("intro.back.txt", "0 0 100 50" + three);
    rig.resource("license.back.txt", "0 0 400 300 p.png");
    // The page is 300 high and this view 100, so 200 rows stay hidden until scrolled.
    rig.resource("license.scroll.txt", "10 10 200 100 page.png");
    // Spans x 300 to 350 and y 250 to 270, so a click at 325, 260 hits its centre; the decline
    // button starts where it ends.
    rig.resource("license.accept.txt", "300 250 50 20" + three);
    rig.resource("license.not_accept.txt", "350 250 50 20" + three);
    rig.resource("license.slider.txt", "380 0 10 200 track.png thumb.png");
    rig.resource("choose.back.txt", "0 0 400 300 p.png");
    rig.resource("choose.next.txt", "300 250 50 20" + three);
    rig.resource("choose.au.txt", "10 10 20 20" + three);
    rig.resource("choose.vst.txt", "40 10 20 20" + three);
    rig.resource("choose.rtas.txt", "70 10 20 20" + three);
    rig.resource("choose.stal.txt", "100 10 20 20" + three);
    rig.resource("skin.back.txt", "0 0 400 300 p.png");
    rig.resource("skin.next.txt", "300 250 50 20" + three);
    rig.resource("skin.cs.txt", "10 10 20 20" + three);
    rig.resource("skin.fs.txt", "40 10 20 20" + three);
    rig.resource("install.back.txt", "0 0 400 300 p.png");
    rig.resource("install.done.txt", "0 0 400 300 p.png");
    rig.resource("install.failed.txt", "0 0 400 300 p.png");
    rig.resource("install.pb.txt", "0 280 300 10 p.png p.png");
    rig.resource("install.next.txt", "300 250 50 20" + three);
    rig.resource("install.quit.txt", "350 250 50 20" + three);
    rig.resource("install.nbr_waits.txt", "4");
    rig.resource("install.nbr_tips.txt", "3");
    // Indices 0 to 3 cover the 4 waits announced above; raise both together.
    for (int k = 0; k < 4; ++k)
    {
        rig.resource("install.wait_" + std::to_string(k) + ".txt", "10 200 20 20 p.png");
        rig.resource("install.tip_" + std::to_string(k) + ".txt", "50 50 100 100 p.png");
    }
    // All five phases start switched off. A test turns on the ones it needs after this call, since
    // an earlier "true" would be replaced here.
    for (const char* phase_0 : {"intro", "license", "choose", "skin", "install"})
    {
        rig.resource(std::string("activate.") + phase_0 + "_window.txt", "false");
    }
}

// A click (press and release) at a window point, for whatever window runs next.
inline void script_click(installer::platform::HeadlessBackend& b, float x, float y)
{
    installer::platform::Event e;
    e.x    = x;
    e.y    = y;
    // Only the kind changes between the three pushes, so the move, press and release share one
    // point.
    e.kind = installer::platform::Event::MOUSE_MOVED;
    b.push_event(e);
    e.kind = installer::platform::Event::MOUSE_DOWN;
    b.push_event(e);
    e.kind = installer::platform::Event::MOUSE_UP;
    b.push_event(e);
}

// Queues one drag step to a window point, with no press or release of its own. A preceding
// script_click does not hold the button, as it ends with MOUSE_UP.
inline void script_drag(installer::platform::HeadlessBackend& b, float x, float y)
{
    installer::platform::Event e;
    e.kind = installer::platform::Event::MOUSE_DRAGGED;
    e.x    = x;
    e.y    = y;
    b.push_event(e);
}

}  // namespace tvx::test
