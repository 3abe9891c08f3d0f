#pragma once

#include "Questrel3/Platform.h"
#include "Questrel3/RgbaCanvas.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace installer::platform
{

class HeadlessBackend;

// An event, or a timer tick, waiting in a headless script.
struct QueuedEvent
{
    bool  tick_flag = false;
    Event ev;
};

// Window without a display: events are queued by the test and delivered by run_loop, which
// returns when the loop is told to quit or the queue is empty; ticks and redraws are made by hand
// (or queued); drawing goes to an RGBA canvas.
class HeadlessWindow : public NativeWindow
{
public:
    HeadlessWindow(int w, int h, WindowClass cls, const std::map<std::string, int>& failures)
        : _cls(cls), _canvas(w, h), _failures(failures)
    {
    }
    ~HeadlessWindow() override;

    int  set_activation_scope() override { return step("activation_scope"); }
    int  activate() override { return step("activate"); }
    int  set_document_group() override { return step("document_group"); }
    int  center() override { return step("center"); }
    int  create_root_view() override { return step("root"); }
    int  set_root_frame(int, int) override { return step("frame"); }
    bool has_window_root() override { return step("window_root") == 0; }
    int  embed_root_view() override { return step("embed"); }
    int  install_control_handler(WindowHandler& handler) override;
    int  install_window_handler(WindowHandler& handler) override;
    int  install_timer(double period) override;
    int  show_root_view() override { return step("show_root"); }
    void show_and_select() override { _calls.push_back("show_and_select"); }
    int  invalidate() override;
    int  remove_control_handler() override;
    int  remove_window_handler() override;
    int  remove_timer() override;
    void run_loop() override;
    void quit_loop() override { _quit_flag = true; }

    // Script of events; a queued tick fires the timer in turn.
    void push_event(const Event& ev) { _queue.push_back({false, ev}); }
    void push_tick() { _queue.push_back({true, Event{}}); }
    bool is_timer_running() const noexcept { return _timer_flag; }
    // By hand, outside the loop.
    void tick();
    void redraw();

    WindowClass              _cls;
    RgbaCanvas               _canvas;
    std::vector<std::string> _calls;
    double                   _timer_period    = 0;
    int                      _nbr_invalidate  = 0;
    int                      _nbr_loops       = 0;
    bool                     _quit_flag       = false;
    HeadlessBackend*         _owner_ptr       = nullptr;

private:
    int step(const char* name_0);

    std::map<std::string, int> _failures;
    std::deque<QueuedEvent>    _queue;
    WindowHandler*             _control_handler_ptr = nullptr;
    WindowHandler*             _window_handler_ptr  = nullptr;
    bool                       _timer_flag          = false;
};

// Back end without a display: alerts and folder choices are answered from a script and recorded.
// A modal call with nothing scripted logs and answers the default button or cancel at once.
class HeadlessBackend : public Backend
{
public:
    struct Alert
    {
        AlertKind                kind;
        std::string              message;
        std::string              informative;
        std::vector<std::string> buttons;
        // Whether the window's timer could still fire while the alert was up.
        bool timer_running = false;
    };

    bool make_display_text(const std::string& txt, std::string& display) override;
    int  show_alert(AlertKind kind, const std::string& message, const std::string& informative,
                    const std::vector<std::string>& buttons) override;
    bool choose_folder(const std::string& prompt, std::string& path) override;
    void bring_to_front() override;
    // Tests: bringing to front throws a standard exception (1) or something else (2).
    int _throw_on_front = 0;
    std::unique_ptr<NativeWindow> create_window(int w, int h, WindowClass cls, int& err) override;
    // Records the request and ends the current window's loop, so the test goes on; with
    // _exit_on_terminate set (tests of whole runs, in a child process) the process ends.
    void terminate(int status) override;

    // Script of window events for whatever window runs its loop next, after that window's own
    // queue: events, and ticks (each tick first waits _tick_sleep_us, so shell commands can end).
    void push_event(const Event& ev) { _script.push_back({false, ev}); }
    void push_ticks(int nbr)
    {
        for (int k = 0; k < nbr; ++k) { _script.push_back({true, Event{}}); }
    }
    bool pop_script(QueuedEvent& q);

    // Script: the next alert answers button, the next folder choice path (nullopt: cancel).
    void push_alert_answer(int button) { _alert_answers.push_back(button); }
    void push_folder_answer(std::optional<std::string> path) { _folder_answers.push_back(path); }
    // Failures a real window system may report, for the callers' error paths.
    void fail_next_text(int nbr = 1) noexcept { _nbr_text_failures = nbr; }
    void fail_next_alert(int code) noexcept { _alert_failure = code; }
    // Window steps ("create", "activation_scope", "activate", "window_root", "center", "root", "frame", "embed", "control_handler",
    // "window_handler", "timer", "show_root", "invalidate", "remove_control", "remove_window",
    // "remove_timer") answer err in the windows made from now on.
    void fail_window_step(const std::string& step, int err) { _window_failures[step] = err; }

    // A whole run's script that has run out while a window waits for the user: the window is
    // closed as by the user, the installer ends with this status and does nothing more.
    static constexpr int STATUS_OUT_OF_EVENTS = 3;
    void                 close_out_of_events();

    HeadlessWindow* _window_ptr        = nullptr;  // the last window made, while it lives
    int             _nbr_terminate     = 0;
    int             _terminate_status  = -1;
    bool            _exit_on_terminate = false;
    // Set for whole runs: a loop that runs out of events closes the window instead of returning.
    bool            _close_when_out_flag = false;
    int             _tick_sleep_us     = 0;

    std::vector<Alert>       _alerts;
    std::vector<std::string> _folder_prompts;
    int                      _nbr_front = 0;

private:
    std::deque<int>                        _alert_answers;
    std::deque<std::optional<std::string>> _folder_answers;
    int                                    _nbr_text_failures = 0;
    int                                    _alert_failure     = 0;
    std::map<std::string, int>             _window_failures;
    std::deque<QueuedEvent>                _script;
};

}  // namespace installer::platform
