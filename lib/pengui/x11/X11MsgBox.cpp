/*
 * Gives the toolkit's message boxes an X11 window and an event source. create_window opens the
 * window, waits until it is mapped, and only then gives it the keyboard and hands it to the
 * caller. From there drain() sorts what the server sends: the box's own events are translated into
 * a queue that get_next_event empties one at a time, and the others go to the back end. Waits last
 * at most about one tick, so idle work continues while nobody answers. Each window refers back to
 * the X11MsgBox that made it, which must outlive it.
 */
#include "pengui/x11/X11MsgBox.h"

#include "pengui/msgbox/MsgBoxWindowBase.h"
#include "pengui/x11/X11Backend.h"
#include "pengui/x11/X11Surface.h"
#include "sys/fnc.h"
#include "zel/zdbg/LogCall.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cmath>
#include <deque>

namespace pengui
{

namespace
{

// The same sixtieth of a second that get_tick_count counts in.
constexpr double TICK_S = 1.0 / 60;

}  // namespace

class X11MsgBox::Window : public MsgBoxWindowBase
{
public:
    Window(X11MsgBox& owner, std::unique_ptr<X11Surface> surf_uptr, const Coord2D& size)
        : MsgBoxWindowBase(std::move(surf_uptr), size), _owner(owner)
    {
        // Read through use_surface(), because surf_uptr has already been moved into the base
        // class.
        _win = static_cast<X11Surface*>(use_surface())->get_window();
    }

    ~Window() override
    {
        X11Backend& b = _owner._backend;
        const X11ErrorTrap trap;
        // Zero means no window had the focus, and PointerRoot is a mode rather than a window, so
        // in neither case is anything given back. The earlier window may have vanished meanwhile,
        // which makes the request an X error; hence the trap.
        if (!b.is_lost() && _prev_focus != 0 && _prev_focus != PointerRoot)
        {
            XSetInputFocus(b.use_display(), _prev_focus, RevertToParent, CurrentTime);
        }
        // The surface destroys the window after this.
    }

    // The window is mapped: it takes the keyboard, and gives it back when it goes.
    void take_focus()
    {
        const X11ErrorTrap trap;
        Display* dpy    = _owner._backend.use_display();
        int      revert = 0;
        XGetInputFocus(dpy, &_prev_focus, &revert);
        XSetInputFocus(dpy, _win, RevertToParent, CurrentTime);
        // X errors arrive asynchronously; the round trip brings any from the focus change in
        // before the trap ends.
        XSync(dpy, False);
    }

    sys::MsgBoxEvent get_next_event() override
    {
        const X11ErrorTrap trap;
        sys::MsgBoxEvent ev;
        X11Backend&      b = _owner._backend;
        if (b.is_lost())
        {
            // Nobody can answer any more: the default button, as without a window.
            ev._type      = sys::MsgBoxEvent::Type_KEY_DOWN;
            ev._char_code = 13;
            return ev;
        }
        // Drained before waiting, since events that Xlib has already read would not wake a wait on
        // the connection.
        drain();
        if (_pending.empty())
        {
            // Queued drawing must reach the server before the wait, or the box would stay
            // unpainted meanwhile.
            b.flush();
            b.wait_connection(TICK_S);
            ++_owner._nbr_waits;
            drain();
        }
        if (!_pending.empty())
        {
            ev = _pending.front();
            _pending.pop_front();
            return ev;
        }
        // Nothing came within the tick: the event goes back as constructed, and the idle function
        // receives a count that starts at 1 for each box.
        ++_owner._nbr_null;
        if (_owner._idle_fct) { _owner._idle_fct(++_nbr_idle); }
        return ev;
    }

    // Relative to the box's window, so negative when the pointer is to the left of it or above it.
    // With the connection lost, the last known position is repeated.
    void get_mouse(int& x, int& y) override
    {
        query_pointer();
        x = _x;
        y = _y;
    }
    bool is_button_down() override
    {
        query_pointer();
        // Any of the three buttons counts here, whereas translate() reports presses of Button1
        // only.
        return (_mask & (Button1Mask | Button2Mask | Button3Mask)) != 0;
    }
    void     set_arrow_cursor() override {}  // the window keeps the default pointer
    uint32_t get_tick_count() override
    {
        // 2.5 seconds give 150. Going through 64 bits lets a large count wrap modulo 2^32;
        // converting an out-of-range double straight to 32 bits is undefined.
        return uint32_t(uint64_t(std::floor(sys::get_time_stamp() * 60.0)));
    }
    void sleep_tick() override
    {
        const X11ErrorTrap trap;
        X11Backend& b = _owner._backend;
        b.flush();
        // Woken early by an event, the caller's clock decides whether a tick has passed.
        drain();
        // Events found here stay queued for get_next_event, and the wait is skipped.
        if (_pending.empty()) { b.wait_connection(TICK_S); }
        ++_owner._nbr_waits;
    }
    void begin_update() override {}
    void end_update() override {}

protected:
    void do_present() override
    {
        const X11ErrorTrap trap;
        _owner._backend.flush();
        if (_owner._present_fct)
        {
            // The hook looks at the surface, so the server must first have carried out the
            // drawing.
            XSync(_owner._backend.use_display(), False);
            _owner._present_fct(*static_cast<const X11Surface*>(use_surface()));
        }
    }

private:
    // Everything the server sent: the box's own events wait here, other windows' in the back
    // end's queue (but for the user's input, which the back end drops while the box is up), so
    // that the connection is empty when the box waits on it.
    void drain()
    {
        X11Backend& b   = _owner._backend;
        Display*    dpy = b.use_display();
        while (!b.is_lost() && XPending(dpy) > 0)
        {
            XEvent xev;
            XNextEvent(dpy, &xev);
            sys::MsgBoxEvent ev;
            // Events of the box that translate() refuses are dropped.
            if (xev.xany.window != _win) { b.translate(xev); }
            else if (translate(xev, ev)) { _pending.push_back(ev); }
        }
    }

    // Fills ev and answers true only for events the box acts on.
    bool translate(XEvent& xev, sys::MsgBoxEvent& ev)
    {
        switch (xev.type)
        {
        case Expose:
            // count tells how many Expose events still follow; a series of 2, 1, 0 gives a single
            // update.
            if (xev.xexpose.count != 0) { return false; }
            ev._type = sys::MsgBoxEvent::Type_UPDATE;
            return true;
        case ButtonPress:
        case ButtonRelease:
            if (xev.xbutton.button != Button1) { return false; }
            ev._type = (xev.type == ButtonPress) ? sys::MsgBoxEvent::Type_MOUSE_DOWN
                                                 : sys::MsgBoxEvent::Type_MOUSE_UP;
            return true;
        case KeyPress:
        {
            char      typed[8] = {};
            KeySym    sym      = NoSymbol;
            const int len      = XLookupString(&xev.xkey, typed, int(sizeof(typed)), &sym, nullptr);
            ev._type           = sys::MsgBoxEvent::Type_KEY_DOWN;
            // The keysym is tested before the byte, because both Enter keys type 13. A key that
            // types nothing, such as Shift alone, gives no event. The cast keeps bytes above 127
            // positive.
            if (sym == XK_Return) { ev._char_code = 13; }
            else if (sym == XK_KP_Enter) { ev._char_code = 3; }
            else if (len == 1) { ev._char_code = uint8_t(typed[0]); }
            else { return false; }
            return true;
        }
        case ClientMessage:
        {
            X11Backend& b = _owner._backend;
            // Only the window manager's request to close counts; other client messages are
            // ignored.
            if (xev.xclient.message_type != b.get_wm_protocols_atom() || xev.xclient.format != 32 ||
                (unsigned long)(xev.xclient.data.l[0]) != b.get_wm_delete_atom())
            {
                return false;
            }
            ev._type = sys::MsgBoxEvent::Type_CLOSE;
            return true;
        }
        default: return false;  // moves: the box reads the pointer itself
        }
    }

    void query_pointer()
    {
        const X11ErrorTrap trap;
        X11Backend& b = _owner._backend;
        if (b.is_lost()) { return; }
        ::Window     root_ret = 0, child_ret = 0;
        int          rx = 0, ry = 0;
        unsigned int mask = 0;
        if (XQueryPointer(b.use_display(), _win, &root_ret, &child_ret, &rx, &ry, &_x, &_y, &mask))
        {
            // When the query fails, the buttons keep their last known state.
            _mask = mask;
        }
    }

    X11MsgBox&    _owner;
    unsigned long _win        = 0;
    ::Window      _prev_focus = 0;
    int           _x          = 0;
    int           _y          = 0;
    unsigned      _mask       = 0;
    int           _nbr_idle   = 0;

    // Translated events not yet handed out, oldest first; drain() adds and get_next_event removes.
    std::deque<sys::MsgBoxEvent> _pending;
};

X11MsgBox::~X11MsgBox()
{
    // A back end installed after this one is left in place.
    if (sys::use_msg_box_backend() == this) { sys::set_msg_box_backend(nullptr); }
}

void X11MsgBox::install() noexcept { sys::set_msg_box_backend(this); }

bool X11MsgBox::can_wait_for_user() { return !_backend.is_lost() && _backend.can_show(); }

// Answers 0 with the window in window_uptr, or -1 with window_uptr untouched.
int X11MsgBox::create_window(std::unique_ptr<sys::MsgBoxWindowInterface>& window_uptr,
                             const std::string& title, int width, int height)
{
    if (width <= 0 || height <= 0 || !can_wait_for_user()) { return -1; }
    const X11ErrorTrap trap;
    const Coord2D      size(width, height);
    auto          surf_uptr = std::make_unique<X11Surface>(_backend, size);
    const Coord2D screen    = _backend.get_screen_size();
    // Centred across and a third of the way down: a 400 by 200 box on a 1920 by 1080 screen goes
    // to (760, 293).
    const Coord2D pos((screen.x - width) / 2, (screen.y - height) / 3);
    // Above the editor's window, or the host's that holds the editor, not lost behind them.
    const unsigned long main  = _backend.get_main_window();
    const unsigned long owner = (main != 0) ? _backend.find_top_level(main) : 0;
    if (surf_uptr->open_top_level(pos, owner) != 0)
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                             "X11MsgBox: cannot open the box's window");
        return -1;
    }
    surf_uptr->set_title(title);
    // A box nobody can see would wait for an answer forever.
    if (!surf_uptr->wait_mapped())
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                             "X11MsgBox: the box's window was not shown");
        return -1;
    }
    // The counters start again for each box.
    _nbr_null     = 0;
    _nbr_waits    = 0;
    auto win_uptr = std::make_unique<Window>(*this, std::move(surf_uptr), size);
    // X refuses the focus to a window that is not viewable, so this has to follow wait_mapped.
    win_uptr->take_focus();
    window_uptr = std::move(win_uptr);
    return 0;
}

}  // namespace pengui
