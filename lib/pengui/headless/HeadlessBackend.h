#pragma once

#include "pengui/win/BackendInterface.h"
#include "pengui/win/PlatformEvent.h"
#include "pengui/headless/HeadlessMenuPresenter.h"
#include "pengui/headless/HeadlessMsgBox.h"

#include <deque>
#include <memory>
#include <vector>

namespace pengui
{

class WindowMachO;

// The back end of tests and CI: no display; windows show into memory frame buffers, the pointer
// stays where the test puts it and menus are answered by a script.
class HeadlessBackend : public BackendInterface
{
public:
    static constexpr Coord2D DEFAULT_SCREEN_SIZE{1280, 800};

    // Always a HeadlessSurface.
    std::unique_ptr<SurfaceInterface> create_surface(const Coord2D& size) override;

    MenuPresenterInterface& use_menu_presenter() override { return _menu_presenter; }
    HeadlessMenuPresenter&  use_headless_menu_presenter() noexcept { return _menu_presenter; }
    // Gives every following message box a frame-buffer window, answered by its script, for as
    // long as the back end lives.
    HeadlessMsgBox& install_msg_box();
    HeadlessMsgBox* use_msg_box() const noexcept { return _msg_box_uptr.get(); }

    Coord2D get_mouse_pos() const override { return _mouse_pos; }
    void    set_mouse_pos(const Coord2D& pos) noexcept { _mouse_pos = pos; }
    Coord2D get_screen_size() const override { return _screen_size; }
    void    set_screen_size(const Coord2D& size) noexcept { _screen_size = size; }

    // The fake cursor: what it was asked, and where it is (the pointer position above).
    void                        hide_cursor() override;
    void                        show_cursor() override;
    void                        warp_cursor(const Coord2D& pos) override;
    bool                        is_cursor_hidden() const noexcept { return _cursor_hidden_flag; }
    int                         get_nbr_hide() const noexcept { return _nbr_hide; }
    int                         get_nbr_show() const noexcept { return _nbr_show; }
    const std::vector<Coord2D>& get_warp_list() const noexcept { return _warp_list; }

    void set_keyboard_focus(bool flag) override { _focus_flag = flag; }
    bool has_keyboard_focus() const noexcept { return _focus_flag; }

    // Events wait in injection order until a pump or next_event takes them.
    void inject_event(const PlatformEvent& ev) { _event_queue.push_back(ev); }
    bool next_event(PlatformEvent& ev) override;
    int  get_nbr_waiting_events() const noexcept { return int(_event_queue.size()); }
    // Nothing to wait for: the test's clock decides. The last time asked is kept.
    void   wait_event_until(double time_s) override { _last_wait_time = time_s; }
    double get_last_wait_time() const noexcept { return _last_wait_time; }

    // One turn of the event loop: the wait for the next timer, every waiting event to the window,
    // then the timers due at the clock's time, then the window's idle pass. Answers the number of
    // events delivered.
    int pump(WindowMachO& window);

private:
    HeadlessMenuPresenter _menu_presenter;
    Coord2D               _mouse_pos;
    Coord2D               _screen_size = DEFAULT_SCREEN_SIZE;

    std::deque<PlatformEvent>       _event_queue;
    std::vector<Coord2D>            _warp_list;
    bool                            _cursor_hidden_flag = false;
    int                             _nbr_hide           = 0;
    int                             _nbr_show           = 0;
    bool                            _focus_flag         = false;
    double                          _last_wait_time     = 0;
    std::unique_ptr<HeadlessMsgBox> _msg_box_uptr;
};

}  // namespace pengui
