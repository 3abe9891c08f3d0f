/*
 * Plays a queue of scripted steps to a message box as if they were user input. Each window fetches
 * its events from the queue of the object that created it, so steps one box leaves over go to the
 * next, and that object must outlive its windows. Waiting goes through the tick function when one
 * is set, otherwise through a real sleep.
 */
#include "pengui/headless/HeadlessMsgBox.h"

#include "pengui/headless/HeadlessBackend.h"
#include "pengui/headless/HeadlessSurface.h"
#include "pengui/msgbox/MsgBoxWindowBase.h"
#include "sys/fnc.h"
#include "zel/zdbg/LogCall.h"

#include <cmath>
#include <memory>

namespace pengui
{

class HeadlessMsgBox::Window : public MsgBoxWindowBase
{
public:
    // The temporary back end serves only as a factory: the surface is built from the size alone
    // and then belongs to the window.
    Window(HeadlessMsgBox& owner, const Coord2D& size)
        : MsgBoxWindowBase(HeadlessBackend().create_surface(size), size), _owner(owner),
          _down_flag(owner._held_at_open_flag)
    {
        ++_owner._nbr_open;
    }
    ~Window() override { --_owner._nbr_open; }

    sys::MsgBoxEvent get_next_event() override
    {
        sys::MsgBoxEvent ev;
        if (_owner._step_arr.empty())
        {
            if (!_ran_out_flag)
            {
                zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                                     "HeadlessMsgBox: no scripted answer left, presses Return");
                _ran_out_flag = true;
            }
            ev._type      = sys::MsgBoxEvent::Type_KEY_DOWN;
            ev._char_code = 13;
            return ev;
        }
        Step& step = _owner._step_arr.front();
        // An idle step stays at the front until its ticks are used up: idle(3) answers three
        // fetches with an event left at its defaults, then goes. The tick function may append
        // steps meanwhile, since push_back on a deque keeps references to its elements valid.
        if (step._kind == Step::Kind_IDLE)
        {
            _owner.pass_tick();
            if (--step._ticks <= 0) { _owner._step_arr.pop_front(); }
            return ev;
        }
        // Copied because pop_front destroys the element that the reference names.
        const Step s = step;
        _owner._step_arr.pop_front();
        _x = s._x;
        _y = s._y;
        switch (s._kind)
        {
        case Step::Kind_PRESS:
            _down_flag = true;
            ev._type   = sys::MsgBoxEvent::Type_MOUSE_DOWN;
            break;
        case Step::Kind_RELEASE:
            _down_flag = false;
            ev._type   = sys::MsgBoxEvent::Type_MOUSE_UP;
            break;
        // Only the polled button state changes; the event keeps its default type.
        case Step::Kind_RELEASE_UNSEEN: _down_flag = false; break;
        case Step::Kind_KEY:
            ev._type      = sys::MsgBoxEvent::Type_KEY_DOWN;
            ev._char_code = s._char_code;
            break;
        case Step::Kind_UPDATE: ev._type = sys::MsgBoxEvent::Type_UPDATE; break;
        default: break;
        }
        return ev;
    }

    void get_mouse(int& x, int& y) override
    {
        x = _x;
        y = _y;
    }
    bool     is_button_down() override { return _down_flag; }
    void     set_arrow_cursor() override {}
    uint32_t get_tick_count() override { return read_tick_count(); }
    void     sleep_tick() override { _owner.pass_tick(); }
    void     begin_update() override {}
    void     end_update() override {}

protected:
    void do_present() override
    {
        if (_owner._present_fct && use_surface() != nullptr)
        {
            // The cast holds because the constructor takes its surface from HeadlessBackend, which
            // makes no other kind.
            _owner._present_fct(static_cast<const HeadlessSurface&>(*use_surface()));
        }
    }

private:
    HeadlessMsgBox& _owner;
    int             _x            = 0;
    int             _y            = 0;
    bool            _down_flag    = false;
    bool            _ran_out_flag = false;
};

HeadlessMsgBox::~HeadlessMsgBox()
{
    // Clears the installed back end only if it is this one; another installed since then stays in
    // place.
    if (sys::use_msg_box_backend() == this) { sys::set_msg_box_backend(nullptr); }
}

void HeadlessMsgBox::install() noexcept { sys::set_msg_box_backend(this); }

void HeadlessMsgBox::push(Step::Kind kind, int x, int y)
{
    Step s;
    s._kind = kind;
    s._x    = x;
    s._y    = y;
    _step_arr.push_back(s);
}

void HeadlessMsgBox::move_to(int x, int y) { push(Step::Kind_MOVE, x, y); }
void HeadlessMsgBox::press(int x, int y) { push(Step::Kind_PRESS, x, y); }
void HeadlessMsgBox::release(int x, int y) { push(Step::Kind_RELEASE, x, y); }
void HeadlessMsgBox::release_unseen(int x, int y) { push(Step::Kind_RELEASE_UNSEEN, x, y); }
void HeadlessMsgBox::update() { push(Step::Kind_UPDATE, 0, 0); }

void HeadlessMsgBox::key(uint8_t char_code)
{
    Step s;
    s._kind      = Step::Kind_KEY;
    s._char_code = char_code;
    _step_arr.push_back(s);
}

void HeadlessMsgBox::idle(int ticks)
{
    // A step of no ticks would still cost one fetch and one tick, since the count is tested after
    // the tick passes.
    if (ticks <= 0) { return; }
    Step s;
    s._kind  = Step::Kind_IDLE;
    s._ticks = ticks;
    _step_arr.push_back(s);
}

uint32_t HeadlessMsgBox::read_tick_count() noexcept
{
    // Rounds down to whole ticks: 2.51 s * 60 = 150.6 gives 150. The cast to 32 bits makes the
    // count wrap on a long-running clock.
    return uint32_t(uint64_t(std::floor(sys::get_time_stamp() * 60.0)));
}

void HeadlessMsgBox::pass_tick()
{
    if (_tick_fct) { _tick_fct(); }
    else { sys::sleep(1.0f / 60); }
}

int HeadlessMsgBox::create_window(std::unique_ptr<sys::MsgBoxWindowInterface>& window_uptr,
                                  const std::string& title, int width, int height)
{
    // A refused size answers -1 before anything is recorded, so the counters, the last title and
    // the caller's pointer stay unchanged.
    if (width <= 0 || height <= 0) { return -1; }
    ++_nbr_created;
    _last_title = title;
    _last_size  = Coord2D(width, height);
    window_uptr = std::make_unique<Window>(*this, _last_size);
    return 0;
}

}  // namespace pengui
