/*
 * Stands in for a window system: it answers from queues prepared beforehand and records what was
 * asked of it. The back end keeps a plain pointer to the last window it made, and that window
 * points back to its owner. run_loop() uses the link to the owner to draw on its script once the
 * window's own queue is empty; terminate() uses the other link to stop the loop. Failures are
 * looked up by step name, so a caller's error paths can be run without a display.
 */
#include "Questrel3/HeadlessBackend.h"

#include "Questrel3/LogManager.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace installer::platform
{

bool HeadlessBackend::make_display_text(const std::string& txt, std::string& display)
{
    if (_nbr_text_failures > 0)
    {
        // Each failing call uses up one: after fail_next_text(2) two calls fail and the third
        // succeeds. display is left as it was on failure.
        --_nbr_text_failures;
        return false;
    }
    display = txt;
    return true;
}

int HeadlessBackend::show_alert(AlertKind kind, const std::string& message,
                                const std::string& informative,
                                const std::vector<std::string>& buttons)
{
    if (_alert_failure != 0)
    {
        const int code = _alert_failure;
        // The failure serves one alert only. That alert is not recorded in _alerts and leaves the
        // scripted answers in place for the next one.
        _alert_failure = 0;
        return code;
    }
    _alerts.push_back({kind, message, informative, buttons,
                       _window_ptr != nullptr && _window_ptr->is_timer_running()});
    const int nbr = int(buttons.size());
    if (_alert_answers.empty())
    {
        LogManager::log("HeadlessBackend::show_alert : no scripted answer, default button");
        return 1;
    }
    const int answer = _alert_answers.front();
    _alert_answers.pop_front();
    // Buttons count from 1. With two buttons, an answer of 0 or 3 is used up and becomes 1.
    return (answer >= 1 && answer <= nbr) ? answer : 1;
}

bool HeadlessBackend::choose_folder(const std::string& prompt, std::string& path)
{
    _folder_prompts.push_back(prompt);
    if (_folder_answers.empty())
    {
        LogManager::log("HeadlessBackend::choose_folder : no scripted answer, cancelled");
        return false;
    }
    const std::optional<std::string> answer = _folder_answers.front();
    _folder_answers.pop_front();
    // nullopt is a scripted cancel: path keeps the caller's value.
    if (!answer) { return false; }
    path = *answer;
    return true;
}

std::unique_ptr<NativeWindow> HeadlessBackend::create_window(int w, int h, WindowClass cls, int& err)
{
    const auto it = _window_failures.find("create");
    if (it != _window_failures.end())
    {
        err = it->second;
        return nullptr;
    }
    err         = 0;
    // The window copies the failures, so a later fail_window_step() does not reach a window
    // already made.
    auto win    = std::make_unique<HeadlessWindow>(w, h, cls, _window_failures);
    // Not an owner: the caller holds the window, and its destructor resets this pointer.
    _window_ptr      = win.get();
    win->_owner_ptr = this;
    return win;
}

void HeadlessBackend::terminate(int status)
{
    ++_nbr_terminate;
    _terminate_status = status;
    if (_exit_on_terminate)
    {
        run_ending_hook();
        // _Exit() runs no destructors and need not flush the standard streams, so buffered output
        // has to be written out first.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    // This only sets a flag: the event being handled is finished before run_loop() returns.
    if (_window_ptr != nullptr) { _window_ptr->quit_loop(); }
}

void HeadlessBackend::close_out_of_events()
{
    LogManager::log("HeadlessBackend : the scripted events ran out; the window is closed, nothing "
                    "more is done");
    terminate(STATUS_OUT_OF_EVENTS);
}

void HeadlessBackend::bring_to_front()
{
    ++_nbr_front;
    if (_throw_on_front == 1) { throw std::runtime_error("bring to front failed"); }
    if (_throw_on_front == 2) { throw 7; }
}

bool HeadlessBackend::pop_script(QueuedEvent& q)
{
    if (_script.empty()) { return false; }
    q = _script.front();
    _script.pop_front();
    return true;
}

HeadlessWindow::~HeadlessWindow()
{
    // If a newer window has been made since, the pointer is that window's and must stay.
    if (_owner_ptr != nullptr && _owner_ptr->_window_ptr == this) { _owner_ptr->_window_ptr = nullptr; }
}

int HeadlessWindow::step(const char* name_0)
{
    // Recorded before the failure lookup, so a step that fails is listed too.
    _calls.push_back(name_0);
    const auto it = _failures.find(name_0);
    return (it != _failures.end()) ? it->second : 0;
}

int HeadlessWindow::install_control_handler(WindowHandler& handler)
{
    const int err = step("control_handler");
    if (err == 0) { _control_handler_ptr = &handler; }
    return err;
}

int HeadlessWindow::install_window_handler(WindowHandler& handler)
{
    const int err = step("window_handler");
    // A handler is kept only when its step succeeds; after a failed one, no events reach it.
    if (err == 0) { _window_handler_ptr = &handler; }
    return err;
}

int HeadlessWindow::install_timer(double period)
{
    const int err = step("timer");
    if (err == 0)
    {
        _timer_period = period;
        _timer_flag   = true;
    }
    return err;
}

int HeadlessWindow::invalidate()
{
    ++_nbr_invalidate;
    // Looked up here rather than through step(): requests are counted, not listed in _calls.
    const auto it = _failures.find("invalidate");
    return (it != _failures.end()) ? it->second : 0;
}

int HeadlessWindow::remove_control_handler()
{
    // Dropped before the step answers, so the handler gets no more ticks or draws even when the
    // removal reports an error.
    _control_handler_ptr = nullptr;
    return step("remove_control");
}

int HeadlessWindow::remove_window_handler()
{
    _window_handler_ptr = nullptr;
    return step("remove_window");
}

int HeadlessWindow::remove_timer()
{
    _timer_flag = false;
    return step("remove_timer");
}

void HeadlessWindow::tick()
{
    if (_timer_flag && _control_handler_ptr != nullptr) { _control_handler_ptr->on_tick(); }
}

void HeadlessWindow::redraw()
{
    if (_control_handler_ptr == nullptr) { return; }
    // The canvas starts empty at each redraw, so it shows what this one on_draw() drew.
    _canvas.clear();
    _control_handler_ptr->on_draw(_canvas);
}

void HeadlessWindow::run_loop()
{
    ++_nbr_loops;
    // Reset at each start, so the same window can run several loops; a quit asked for before this
    // point has no effect.
    _quit_flag = false;
    while (!_quit_flag)
    {
        QueuedEvent q{};
        if (!_queue.empty())
        {
            // The window's own events come first; the owner's script is read only once they are
            // used up.
            q = _queue.front();
            _queue.pop_front();
        }
        else if (_owner_ptr == nullptr || !_owner_ptr->pop_script(q))
        {
            // Nobody is left to press anything: the phase must not end as if it had been done.
            if (_owner_ptr != nullptr && _owner_ptr->_close_when_out_flag)
            {
                _owner_ptr->close_out_of_events();
            }
            break;
        }
        if (q.tick_flag)
        {
            if (_owner_ptr != nullptr && _owner_ptr->_tick_sleep_us > 0)
            {
                ::usleep(useconds_t(_owner_ptr->_tick_sleep_us));
            }
            tick();
        }
        else if (q.ev.kind == Event::DRAW) { redraw(); }
        else if (_window_handler_ptr != nullptr) { _window_handler_ptr->on_event(q.ev); }
    }
}

}  // namespace installer::platform
