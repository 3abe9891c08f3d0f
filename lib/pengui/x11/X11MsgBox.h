#pragma once

#include "sys/MsgBoxBackendInterface.h"

#include <functional>
#include <memory>
#include <string>

namespace pengui
{

class X11Backend;
class X11Surface;

// The simple message box's back end on an X11 display: each box is a top-level window of its own
// at the alert position (centred, a third down the screen), with its title, holding the keyboard
// focus while it is open. Between events the box waits on the connection for one tick rather
// than spinning. GUI thread only.
class X11MsgBox : public sys::MsgBoxBackendInterface
{
public:
    // Called after each drawing has reached the window (the server has it).
    using PresentFct = std::function<void(const X11Surface& surface)>;
    // Called each time the box has waited a tick with nothing to do; the count since it opened.
    using IdleFct = std::function<void(int nbr_idle)>;

    explicit X11MsgBox(X11Backend& backend) noexcept : _backend(backend) {}
    // Uninstalls itself when it is the installed back end. No box may be open.
    ~X11MsgBox() override;
    X11MsgBox(const X11MsgBox&)            = delete;
    X11MsgBox& operator=(const X11MsgBox&) = delete;

    // Becomes the back end of every following box.
    void install() noexcept;

    void set_present_fct(PresentFct fct) { _present_fct = std::move(fct); }
    void set_idle_fct(IdleFct fct) { _idle_fct = std::move(fct); }

    // Null events a box answered, and how many of them came after a wait on the connection.
    int get_nbr_null_events() const noexcept { return _nbr_null; }
    int get_nbr_waits() const noexcept { return _nbr_waits; }

    // sys::MsgBoxBackendInterface
    int  create_window(std::unique_ptr<sys::MsgBoxWindowInterface>& window_uptr,
                       const std::string& title, int width, int height) override;
    bool can_wait_for_user() override;

private:
    class Window;

    X11Backend& _backend;
    PresentFct  _present_fct;
    IdleFct     _idle_fct;
    int         _nbr_null  = 0;
    int         _nbr_waits = 0;
};

}  // namespace pengui
