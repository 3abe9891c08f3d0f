#pragma once

#include "Questrel3/ControlBase.h"
#include "Questrel3/FatalException.h"
#include "Questrel3/Platform.h"
#include "Questrel3/SharedPtr.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ScriptExecuter;

// The installer's one window: the controls of the current phase, drawn, routed the mouse
// events and ticked 60 times a second; serves the phases' requests to move on (next) or to quit
// (exit) and keeps the keys they collect for the installation script.
class WindowBase
{
public:
    WindowBase(int width, int height);
    virtual ~WindowBase();
    WindowBase(const WindowBase&)            = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    // Runs the event loop until a next-phase request has been served; a fatal error raised in an
    // event or tick leaves here.
    void run();
    void next() noexcept { _next_flag = true; }
    void exit() noexcept { _exit_flag = true; }
    // Status the process ends with, by exit() or from the start-up sequence; 0 unless a phase
    // sets it (failed installation commands).
    void set_exit_status(int status) noexcept { _exit_status = status; }
    int  get_exit_status() const noexcept { return _exit_status; }
    void invalidate();
    int  get_width() const noexcept { return _width; }
    int  get_height() const noexcept { return _height; }
    void push_back(zel::mem::SharedPtr<ControlBase> ctrl);
    void clear();
    void draw(installer::platform::Canvas& canvas);
    void set_initial_key_value(const std::string& key, const std::string& value);
    void pass_key_value(ScriptExecuter& script);
    // Stops the timer and empties the control list, for a phase that failed.
    void stop_phase();

    void handle_event(const installer::platform::Event& ev);
    void handle_timer();
    static void handle_event_proc(const installer::platform::Event& ev, void* user_data_ptr);
    static void handle_timer_proc(void* user_data_ptr);

    installer::platform::WindowClass get_window_class() const noexcept { return _cls; }
    int  get_nbr_controls() const noexcept { return int(_ctrl_arr.size()); }
    const std::map<std::string, std::string>& get_keys() const noexcept { return _key_map; }

    static constexpr double TIMER_PERIOD = 1.0 / 60;

private:
    // Hands the platform's callbacks to the window.
    class Handler : public installer::platform::WindowHandler
    {
    public:
        explicit Handler(WindowBase& win) : _win(win) {}
        void on_event(const installer::platform::Event& ev) override;
        void on_draw(installer::platform::Canvas& canvas) override;
        void on_tick() override;

    private:
        WindowBase& _win;
    };

    void serve_next();
    // Serves an exit request, else a next-phase request, at the end of a window event.
    void finish_event();
    // Runs a callback; what leaves it is kept for run() as a fatal error.
    template <class F> void guarded(F&& f);
    // Keeps the fatal error of a callback for run() and ends the loop.
    void keep_fatal(const FatalException& e);

    int                                                _width;
    int                                                _height;
    installer::platform::WindowClass                   _cls = installer::platform::WindowClass::SIMPLE;
    std::unique_ptr<installer::platform::NativeWindow> _window;
    Handler                                            _handler{*this};
    bool                                               _timer_flag = false;
    std::vector<zel::mem::SharedPtr<ControlBase>>      _ctrl_arr;
    bool                                               _next_flag = false;
    bool                                               _exit_flag = false;
    int                                                _exit_status = 0;
    std::map<std::string, std::string>                 _key_map;
    std::optional<FatalException>                      _fatal;
};
