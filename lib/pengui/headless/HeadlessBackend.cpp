/*
 * Records cursor requests and replays queued events in place of a real display. A pump turn drains
 * the queue into the window before it runs timers and the idle pass.
 */
#include "pengui/headless/HeadlessBackend.h"

#include "pengui/win/WindowMachO.h"
#include "pengui/headless/HeadlessSurface.h"
#include "sys/fnc.h"

namespace pengui
{

std::unique_ptr<SurfaceInterface> HeadlessBackend::create_surface(const Coord2D& size)
{
    return std::make_unique<HeadlessSurface>(size);
}

}  // namespace pengui

namespace pengui
{

void HeadlessBackend::hide_cursor()
{
    _cursor_hidden_flag = true;
    ++_nbr_hide;
}

void HeadlessBackend::show_cursor()
{
    _cursor_hidden_flag = false;
    ++_nbr_show;
}

void HeadlessBackend::warp_cursor(const Coord2D& pos)
{
    _mouse_pos = pos;
    _warp_list.push_back(pos);
}

bool HeadlessBackend::next_event(PlatformEvent& ev)
{
    if (_event_queue.empty()) { return false; }
    ev = _event_queue.front();
    _event_queue.pop_front();
    return true;
}

HeadlessMsgBox& HeadlessBackend::install_msg_box()
{
    // Made on the first call and reused later, so references handed out earlier stay valid.
    if (_msg_box_uptr == nullptr) { _msg_box_uptr = std::make_unique<HeadlessMsgBox>(); }
    _msg_box_uptr->install();
    return *_msg_box_uptr;
}

int HeadlessBackend::pump(WindowMachO& window)
{
    int           nbr = 0;
    PlatformEvent ev;
    wait_event_until(window.get_next_timer_time());
    // The queue is read afresh each time round, so an event injected while another is being
    // handled is delivered and counted in this same turn.
    while (next_event(ev))
    {
        window.handle_event(ev);
        ++nbr;
    }
    window.fire_due_timers(sys::get_time_stamp());
    window.idle();
    return nbr;
}

}  // namespace pengui
