/*
 * Owns the platform window and drives the controls of the current phase through it. The
 * constructor sets the window up step by step and installs one handler and a timer; after that the
 * platform calls back with events, redraws and ticks, which reach the controls through guarded().
 * Requests to move on or to quit are plain flags, acted on once the controls have done their work.
 * An exception raised in a callback is stored, ends the loop and is thrown again by run(), so it
 * need not travel through the platform's own code.
 */
#include "Questrel3/WindowBase.h"

#include "Questrel3/LogManager.h"
#include "Questrel3/ResourceManager.h"
#include "Questrel3/ScriptExecuter.h"

namespace
{

// The platform's code for an event parameter that is not there.
constexpr int PARAM_NOT_FOUND_ERR = -9870;

}  // namespace

WindowBase::WindowBase(int width, int height) : _width(width), _height(height)
{
    using installer::platform::WindowClass;
    LogManager::log("WindowBase::WindowBase : creating window...");
    const std::string type = ResourceManager::get_text("window_type.txt");
    // Any other text leaves the default, SIMPLE, in place.
    if (type == "kSimpleWindowClass") { _cls = WindowClass::SIMPLE; }
    else if (type == "kOverlayWindowClass") { _cls = WindowClass::OVERLAY; }

    int err = 0;
    _window = installer::platform::use_backend().create_window(width, height, _cls, err);
    // The steps below use _window without testing it again, so they rely on log_fatal not
    // returning.
    if (_window == nullptr)
    {
        LogManager::log_fatal("WindowBase::WindowBase : CreateNewWindow failed with err = %d", err);
    }
    if ((err = _window->set_activation_scope()) != 0)
    {
        LogManager::log_fatal("WindowBase::WindowBase : SetWindowActivationScope failed with err = %d", err);
    }
    if ((err = _window->activate()) != 0)
    {
        LogManager::log_fatal("WindowBase::WindowBase : ActivateWindow failed with err = %d", err);
    }
    if (_cls == WindowClass::OVERLAY)
    {
        LogManager::log("WindowBase::WindowBase : setting window group to document...");
        _window->set_document_group();
    }
    LogManager::log("WindowBase::WindowBase : repositioning window...");
    if ((err = _window->center()) != 0)
    {
        LogManager::log_fatal("WindowBase::WindowBase : RepositionWindow failed with err = %d", err);
    }
    LogManager::log("WindowBase::WindowBase : creating root control...");
    if ((err = _window->create_root_view()) != 0)
    {
        LogManager::log_fatal("WindowBase::WindowBase : CreateCustomControl failed with err = %d", err);
    }
    LogManager::log("WindowBase::WindowBase : setting root control frame...");
    if ((err = _window->set_root_frame(width, height)) != 0)
    {
        LogManager::log_fatal("WindowBase::WindowBase : HIViewSetFrame failed with err = %d", err);
    }
    LogManager::log("WindowBase::WindowBase : embedding root control...");
    if (!_window->has_window_root()) { LogManager::log_fatal("WindowBase::WindowBase : HIViewGetRoot failed"); }
    if ((err = _window->embed_root_view()) != 0)
    {
        LogManager::log_fatal("WindowBase::WindowBase : HIViewAddSubview failed with err = %d", err);
    }
    LogManager::log("WindowBase::WindowBase : installing control event handlers...");
    // The control and window handlers are the same object, which refers back to this window. It
    // therefore has to stay at one address, and the destructor removes both handlers before it
    // releases _window.
    if ((err = _window->install_control_handler(_handler)) != 0)
    {
        LogManager::log_fatal("WindowBase::WindowBase : InstallControlEventHandler failed with err = %d",
                              err);
    }
    LogManager::log("WindowBase::WindowBase : installing window event handlers...");
    if ((err = _window->install_window_handler(_handler)) != 0)
    {
        LogManager::log_fatal("WindowBase::WindowBase : InstallWindowEventHandler failed with err = %d",
                              err);
    }
    LogManager::log("WindowBase::WindowBase : installing timer handlers...");
    if ((err = _window->install_timer(TIMER_PERIOD)) != 0)
    {
        LogManager::log_fatal("WindowBase::WindowBase : InstallEventLoopTimer failed with err = %d", err);
    }
    // Set only once the timer is installed, so that stop_phase and the destructor remove a timer
    // only when there is one.
    _timer_flag = true;
    LogManager::log("WindowBase::WindowBase : showing root control...");
    if ((err = _window->show_root_view()) != 0)
    {
        LogManager::log_fatal("WindowBase::WindowBase : HIViewSetVisible failed with err = %d", err);
    }
    _window->show_and_select();
}

// Failures are logged and passed over, because an exception must not leave a destructor. The
// handlers and the timer go before the window they belong to, and the controls are released last.
WindowBase::~WindowBase()
{
    if (_window != nullptr)
    {
        int err = 0;
        if ((err = _window->remove_control_handler()) != 0)
        {
            LogManager::log("WindowBase::~WindowBase : RemoveEventHandler control failed with err = %d, "
                            "ignoring...",
                            err);
        }
        if ((err = _window->remove_window_handler()) != 0)
        {
            LogManager::log("WindowBase::~WindowBase : RemoveEventHandler window failed with err = %d, "
                            "ignoring...",
                            err);
        }
        // stop_phase may have removed the timer already; the flag is then false and remove_timer
        // is not called a second time.
        if (_timer_flag && (err = _window->remove_timer()) != 0)
        {
            LogManager::log("WindowBase::~WindowBase : RemoveEventLoopTimer failed with err = %d, "
                            "ignoring...",
                            err);
        }
        _window.reset();
    }
    _key_map.clear();
    _ctrl_arr.clear();
}

void WindowBase::run()
{
    _window->run_loop();
    if (_fatal)
    {
        // A copy is needed because reset() destroys the stored error. Emptying _fatal first keeps
        // a later run() from throwing the same error again.
        const FatalException e = *_fatal;
        _fatal.reset();
        throw e;
    }
}

void WindowBase::invalidate()
{
    if (_window == nullptr) { return; }
    const int err = _window->invalidate();
    if (err != 0)
    {
        LogManager::log("WindowBase::invalidate : HIViewSetNeedsDisplay failed with err = %d, ignoring...",
                        err);
    }
}

// Position in the list matters: a control added later is drawn after the earlier ones and is
// offered mouse events before them.
void WindowBase::push_back(zel::mem::SharedPtr<ControlBase> ctrl) { _ctrl_arr.push_back(ctrl); }

void WindowBase::clear() { _ctrl_arr.clear(); }

// Nothing here installs the timer again, so the controls get no more ticks after this call. It is
// meant for a failed phase, while serve_next leaves the timer running for the phase that follows.
void WindowBase::stop_phase()
{
    if (_window != nullptr && _timer_flag)
    {
        _window->remove_timer();
        _timer_flag = false;
    }
    clear();
    if (_window != nullptr) { _window->keep_picture(); }
}

void WindowBase::draw(installer::platform::Canvas& canvas)
{
    canvas.save();
    // Together with the scale below this flips the vertical axis: y becomes _height - y. In a
    // window 400 high, a control's y = 30 lands at 400 - 30 = 370.
    canvas.translate(0, _height);
    canvas.scale(1, -1);
    // The copied pointers keep the controls alive and the loop valid even if drawing one of them
    // changes _ctrl_arr.
    const std::vector<zel::mem::SharedPtr<ControlBase>> snapshot = _ctrl_arr;
    for (const auto& ctrl : snapshot) { ctrl->draw(canvas); }
    canvas.restore();
}

void WindowBase::set_initial_key_value(const std::string& key, const std::string& value)
{
    // A key set twice keeps its last value.
    _key_map[key] = value;
}

void WindowBase::pass_key_value(ScriptExecuter& script)
{
    for (const auto& [key, value] : _key_map) { script.set_initial_key_value(key, value); }
}

void WindowBase::serve_next()
{
    // Controls in a caller's snapshot live on until that snapshot goes out of scope, so a control
    // can ask for the next phase from its own method.
    _ctrl_arr.clear();
    // Cleared so that one request ends one loop only; otherwise the next phase would be ended by
    // its first event or tick.
    _next_flag = false;
    if (_window != nullptr) { _window->quit_loop(); }
}

void WindowBase::handle_event(const installer::platform::Event& ev)
{
    using installer::platform::Event;
    if (ev.kind == Event::MOUSE_DOWN || ev.kind == Event::MOUSE_UP || ev.kind == Event::MOUSE_MOVED ||
        ev.kind == Event::MOUSE_DRAGGED)
    {
        if (ev.kind == Event::MOUSE_DOWN) { installer::platform::use_backend().bring_to_front(); }
        if (ev.no_location)
        {
            LogManager::log("WindowBase::handle_event : GetEventParameter for "
                            "kEventParamWindowMouseLocation failed with err = %d event_kind = %d "
                            "(ignoring)",
                            PARAM_NOT_FOUND_ERR, int(ev.kind));
        }
        // The conversion cuts the fraction off towards zero: 10.9 becomes 10 and -0.5 becomes 0.
        const int x = int(ev.x);
        const int y = int(ev.y);
        // Later controls first; each held by its own copy while it works.
        const std::vector<zel::mem::SharedPtr<ControlBase>> snapshot = _ctrl_arr;
        // With controls added as first, second, third, the third is asked first. A press goes to
        // all of them, but a false answer to a release or a move stops the loop, so if the second
        // answers false the first hears nothing.
        for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
        {
            const zel::mem::SharedPtr<ControlBase> ctrl = *it;
            if (ev.kind == Event::MOUSE_DOWN) { ctrl->mouse_down(x, y); }
            else if (ev.kind == Event::MOUSE_UP)
            {
                if (!ctrl->mouse_up(x, y)) { break; }
            }
            else if (!ctrl->mouse_move(x, y)) { break; }
        }
    }
    else if (ev.kind != Event::COMMAND && ev.kind != Event::DRAW)
    {
        LogManager::log_fatal("WindowBase::handle_event : received incorrect mouse event event_kind = %d",
                              int(ev.kind));
    }
    // COMMAND and DRAW events touch no control and come straight here, which is enough to serve a
    // request still waiting.
    finish_event();
}

void WindowBase::finish_event()
{
    // Exit is tested first, so it wins when both requests are set.
    if (_exit_flag)
    {
        installer::platform::use_backend().terminate(_exit_status);
        return;
    }
    if (_next_flag) { serve_next(); }
}

void WindowBase::handle_timer()
{
    const std::vector<zel::mem::SharedPtr<ControlBase>> snapshot = _ctrl_arr;
    for (const auto& ctrl : snapshot)
    {
        const zel::mem::SharedPtr<ControlBase> keep = ctrl;
        keep->tick();
    }
    // Only the next-phase request is served after a tick. An exit request raised in a tick waits
    // for the end of the next window event, a redraw included.
    if (_next_flag) { serve_next(); }
}

void WindowBase::keep_fatal(const FatalException& e)
{
    // A later error replaces one not yet thrown, so run() reports the last one kept.
    _fatal.emplace(e);
    if (_window != nullptr) { _window->quit_loop(); }
}

template <class F> void WindowBase::guarded(F&& f)
{
    try
    {
        f();
    }
    catch (const FatalException& e)
    {
        // Its own texts ("Installation cancelled !") reach the user.
        keep_fatal(e);
    }
    catch (...)
    {
        // log_fatal reports by throwing a FatalException, which the inner handler catches so that
        // run() has an error to throw here too.
        try
        {
            LogManager::log_fatal("WindowBase::handle_event_proc : exception catched");
        }
        catch (const FatalException& e)
        {
            keep_fatal(e);
        }
    }
}

void WindowBase::handle_event_proc(const installer::platform::Event& ev, void* user_data_ptr)
{
    // The pointer must have been a WindowBase* when it became void*, as &_win is in the Handler
    // methods.
    auto& win = *static_cast<WindowBase*>(user_data_ptr);
    win.guarded([&] { win.handle_event(ev); });
}

void WindowBase::handle_timer_proc(void* user_data_ptr)
{
    auto& win = *static_cast<WindowBase*>(user_data_ptr);
    win.guarded([&] { win.handle_timer(); });
}

void WindowBase::Handler::on_event(const installer::platform::Event& ev) { handle_event_proc(ev, &_win); }

// A redraw is a window event too: it serves the pending requests afterwards.
void WindowBase::Handler::on_draw(installer::platform::Canvas& canvas)
{
    // Drawing and serving share one guard: if draw throws, finish_event is skipped and the stored
    // error ends the loop instead.
    _win.guarded(
        [&]
        {
            _win.draw(canvas);
            _win.finish_event();
        });
}

void WindowBase::Handler::on_tick() { handle_timer_proc(&_win); }
