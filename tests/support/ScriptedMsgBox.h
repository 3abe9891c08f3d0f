/*
 * Plays the window system's part in message box tests. create_window() adds a Record and hands out
 * a Window, which takes its events from the owner's step queue and gathers draw calls in a list of
 * its own; end_draw() publishes that list to the newest Record. The windows share one queue, so
 * steps left over from one box go to the next. Each Window refers back to its owner, which must
 * outlive it.
 */
#pragma once

#include "sys/MsgBoxBackendInterface.h"
#include "sys/PngImage.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace tvx::test
{

// A message-box back end that plays a script of pointer and key steps and records what the box
// asked and drew. With the script used up it presses Return, so a box never waits.
class ScriptedMsgBox : public sys::MsgBoxBackendInterface
{
public:
    // An event together with the pointer position and button state that the window reports from
    // then on.
    struct Step
    {
        sys::MsgBoxEvent _event;
        int              _x           = 0;
        int              _y           = 0;
        bool             _button_down = false;
    };

    // One box shown. _draw_arr holds just its latest complete redraw, while _nbr_redraws counts
    // them all.
    struct Record
    {
        std::string _title;
        std::vector<std::string>
            _draw_arr;  // "pic <name> top left bottom right", "text <line> x y"
        int _nbr_redraws = 0;
    };

    ScriptedMsgBox() { sys::set_msg_box_backend(this); }
    ~ScriptedMsgBox() override { sys::set_msg_box_backend(nullptr); }

    void push(sys::MsgBoxEvent::Type type, int x, int y, bool button_down, uint8_t c = 0)
    {
        sys::MsgBoxEvent ev;
        ev._type      = type;
        ev._char_code = c;
        _step_arr.push_back({ev, x, y, button_down});
    }
    // A click in the middle of a window-local rectangle.
    void click(int x, int y)
    {
        // Press and release are separate steps, so the box sees the button held after the first
        // and up after the second.
        push(sys::MsgBoxEvent::Type_MOUSE_DOWN, x, y, true);
        push(sys::MsgBoxEvent::Type_MOUSE_UP, x, y, false);
    }

    int create_window(std::unique_ptr<sys::MsgBoxWindowInterface>& window_uptr,
                      const std::string& title, int width, int height) override
    {
        // A negative status set by the test plays a failed opening: nothing is recorded and
        // window_uptr stays as it was.
        if (_create_status < 0) { return _create_status; }
        _record_arr.push_back({title, {}, 0});
        _width      = width;
        _height     = height;
        window_uptr = std::make_unique<Window>(*this);
        return 0;
    }

    // Title, then each text line, of every box shown.
    std::vector<std::vector<std::string>> get_texts() const
    {
        std::vector<std::vector<std::string>> res;
        for (const Record& rec : _record_arr)
        {
            std::vector<std::string> lines{rec._title};
            for (const std::string& d : rec._draw_arr)
            {
                // Searching backwards from position 0 can match only at the start, so this is a
                // prefix test that skips the pictures.
                if (d.rfind("text ", 0) != 0) { continue; }
                // "text <line> x y"
                const size_t y_pos = d.rfind(' ');
                // The numbers are cut off from the end because the line itself may hold spaces: in
                // "text Save it? 20 35" the last two spaces are at 16 and 13, so 13 - 5 = 8
                // characters remain, "Save it?".
                const size_t x_pos = d.rfind(' ', y_pos - 1);
                lines.push_back(d.substr(5, x_pos - 5));
            }
            res.push_back(lines);
        }
        return res;
    }

    int                      _create_status = 0;
    // Copied when a window is made, so set it before the box opens to act as if the button were
    // already held.
    bool                     _down_at_open  = false;
    int                      _width         = 0;
    int                      _height        = 0;
    std::deque<Step>         _step_arr;
    std::vector<Record>      _record_arr;
    std::vector<std::string> _last_draw;  // the latest complete redraw
    uint32_t                 _tick = 0;

private:
    class Window : public sys::MsgBoxWindowInterface
    {
    public:
        explicit Window(ScriptedMsgBox& owner) : _owner(owner), _down(owner._down_at_open) {}

        sys::MsgBoxEvent get_next_event() override
        {
            if (_owner._step_arr.empty())
            {
                // Goes through the queue like a scripted step, leaves the pointer where it was and
                // reports the button as up.
                _owner.push(sys::MsgBoxEvent::Type_KEY_DOWN, _x, _y, false, 13);
            }
            const Step s = _owner._step_arr.front();
            _owner._step_arr.pop_front();
            // Position and button change only as the event is handed out, so get_mouse() and
            // is_button_down() match the latest event.
            _x    = s._x;
            _y    = s._y;
            _down = s._button_down;
            return s._event;
        }
        void get_mouse(int& x, int& y) override
        {
            x = _x;
            y = _y;
        }
        bool     is_button_down() override { return _down; }
        void     set_arrow_cursor() override {}
        // Each question moves time on by one tick, so a loop waiting for ticks to pass ends
        // without real waiting.
        uint32_t get_tick_count() override { return ++_owner._tick; }
        void     begin_update() override {}
        void     end_update() override {}
        // Drops the previous redraw, so the list describes one redraw only.
        void     begin_draw() override { _cur.clear(); }
        void     draw_picture(const sys::PngImage& picture, const sys::MsgBoxRect& r) override
        {
            _cur.push_back("pic " + picture._name + " " + std::to_string(r._top) + " " +
                           std::to_string(r._left) + " " + std::to_string(r._bottom) + " " +
                           std::to_string(r._right));
        }
        void draw_text_line(const std::string& line, int x, int baseline_y) override
        {
            _cur.push_back("text " + line + " " + std::to_string(x) + " " +
                           std::to_string(baseline_y));
        }
        void end_draw() override
        {
            // create_window() adds the record before it makes the window, so back() exists. It is
            // the newest box's record, even if an older window is drawing.
            Record& rec   = _owner._record_arr.back();
            rec._draw_arr = _cur;
            ++rec._nbr_redraws;
            _owner._last_draw = _cur;
        }

    private:
        ScriptedMsgBox&          _owner;
        int                      _x    = 0;
        int                      _y    = 0;
        bool                     _down = false;
        std::vector<std::string> _cur;
    };
};

}  // namespace tvx::test
