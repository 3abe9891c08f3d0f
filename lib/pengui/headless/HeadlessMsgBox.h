#pragma once

#include "pengui/geom/Coord2D.h"
#include "sys/MsgBoxBackendInterface.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace pengui
{

class HeadlessSurface;

// The message box's back end without a display: the box draws into a memory frame buffer and
// reads its pointer, keys and idle time from a script set up before ask. With nothing scripted
// the box answers its default button at once; a script that runs out presses Return, so a box
// never blocks. Time is the program's clock (sys::get_time_stamp); where a real window would wait
// one tick, the tick function runs instead (tests advance their manual clock there). GUI thread
// only.
class HeadlessMsgBox : public sys::MsgBoxBackendInterface
{
public:
    using TickFct    = std::function<void()>;
    using PresentFct = std::function<void(const HeadlessSurface& surface)>;

    HeadlessMsgBox() = default;
    // Uninstalls itself when it is the installed back end. No box may be open.
    ~HeadlessMsgBox() override;
    HeadlessMsgBox(const HeadlessMsgBox&)            = delete;
    HeadlessMsgBox& operator=(const HeadlessMsgBox&) = delete;

    // Becomes the back end of every following box.
    void install() noexcept;

    // Script steps, played one per event the box fetches.
    void move_to(int x, int y);  // pointer moves, no event
    void press(int x, int y);    // mouse-down event there
    void release(int x, int y);  // mouse-up event there
    // The button goes up there without its event, as when the release happened elsewhere.
    void release_unseen(int x, int y);
    void key(uint8_t char_code);  // key-down event
    void update();                // the window needs redrawing
    void idle(int ticks);         // no event, one tick passing each time
    void click(int x, int y)
    {
        press(x, y);
        release(x, y);
    }
    bool is_script_done() const noexcept { return _step_arr.empty(); }

    // Whether the mouse button is held when the next box opens; the pointer starts at (0, 0).
    void set_button_held_at_open(bool flag) noexcept { _held_at_open_flag = flag; }
    void set_tick_fct(TickFct fct) { _tick_fct = std::move(fct); }
    // Called after each drawing has reached the frame buffer.
    void set_present_fct(PresentFct fct) { _present_fct = std::move(fct); }

    int                get_nbr_windows_created() const noexcept { return _nbr_created; }
    int                get_nbr_windows_open() const noexcept { return _nbr_open; }
    const std::string& get_last_title() const noexcept { return _last_title; }
    const Coord2D&     get_last_size() const noexcept { return _last_size; }

    // Ticks (1/60 s) of the program's clock.
    static uint32_t read_tick_count() noexcept;

    // sys::MsgBoxBackendInterface
    int  create_window(std::unique_ptr<sys::MsgBoxWindowInterface>& window_uptr,
                       const std::string& title, int width, int height) override;
    bool can_wait_for_user() override { return !_step_arr.empty(); }

private:
    class Window;

    struct Step
    {
        enum Kind
        {
            Kind_MOVE,
            Kind_PRESS,
            Kind_RELEASE,
            Kind_RELEASE_UNSEEN,
            Kind_KEY,
            Kind_UPDATE,
            Kind_IDLE
        };
        Kind    _kind      = Kind_MOVE;
        int     _x         = 0;
        int     _y         = 0;
        uint8_t _char_code = 0;
        int     _ticks     = 0;
    };

    void push(Step::Kind kind, int x, int y);
    void pass_tick();

    std::deque<Step> _step_arr;
    bool             _held_at_open_flag = false;
    TickFct          _tick_fct;
    PresentFct       _present_fct;
    int              _nbr_created = 0;
    int              _nbr_open    = 0;
    std::string      _last_title;
    Coord2D          _last_size;
};

}  // namespace pengui
