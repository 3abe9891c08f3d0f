/*
 * Builds the page that runs the installation script, then reacts to the names its controls report.
 * The controls are shared between the window and this object, and their notices arrive in
 * do_notify(): "next" moves through the tips, "timer" refreshes the wait frame and the bar, and
 * "script ended" switches to the final page once. The quit button needs both the end of the script
 * and the last tip. These can come in either order, so the condition is tested again after the
 * notices are handled.
 */
#include "Questrel3/InstallWindow.h"

#include "Questrel3/DialogFactory.h"
#include "Questrel3/LogManager.h"
#include "Questrel3/PictureControls.h"
#include "Questrel3/Platform.h"
#include "Questrel3/ResourceManager.h"
#include "Questrel3/Startup.h"
#include "Questrel3/WindowBase.h"
#include "Questrel3/WindowPhases.h"

#include <cstdio>
#include <string>
#include <utility>

namespace
{

// format_0 must take exactly one int: "install.tip_%d.txt" with 2 gives "install.tip_2.txt". Names
// are cut at 63 characters.
std::string numbered(const char* format_0, int k)
{
    char buf[64];
    std::snprintf(buf, sizeof(buf), format_0, k);
    return buf;
}

}  // namespace

ScriptControl::ScriptControl(WindowBase& window, ListenerBase* listener_ptr)
    : ControlTypeInterface<float>(window, "script ended", listener_ptr)
{
}

void ScriptControl::do_tick()
{
    // The tick that finishes the script does not notify; the one after it does, and so does each
    // later tick, so the listener must cope with repeats.
    if (!_script.is_finished()) { _script.tick(); }
    else { notify(); }
}

InstallWindow::InstallWindow(WindowBase& window) : _window(window)
{
    LogManager::log("InstallWindow::InstallWindow : creating...");
    _back         = add_shown(window, new StaticImage(window, "install.back.txt", "", this));
    // The page as it reads once the script has ended, drawn in place of the background.
    for (auto [ctrl_ptr, name_0] : {std::pair{&_done_back, "install.done.txt"},
                                    std::pair{&_failed_back, "install.failed.txt"}})
    {
        *ctrl_ptr = zel::mem::SharedPtr<ControlBase>(new StaticImage(window, name_0, "", this));
        // Added but not shown here: do_notify() shows one of the two when the script ends.
        window.push_back(*ctrl_ptr);
    }
    _progress_bar = add_shown(window, new ProgressBar(window, "install.pb.txt"));
    _next         = add_shown(window, new PushButton(window, "install.next.txt", "next", this));
    _quit         = zel::mem::SharedPtr<ControlBase>(new PushButton(window, "install.quit.txt", "quit", this));
    window.push_back(_quit);

    const int nbr_waits = ResourceManager::read_int(ResourceManager::get_text("install.nbr_waits.txt").c_str());
    // Numbering starts at 0: a count of 3 reads install.wait_0.txt to install.wait_2.txt. With a
    // count of 0 the array stays empty and there is no wait animation.
    for (int k = 0; k < nbr_waits; ++k)
    {
        zel::mem::SharedPtr<ControlBase> frame(
            new StaticImage(window, numbered("install.wait_%d.txt", k), "", this));
        window.push_back(frame);
        _wait_arr.push_back(frame);
    }
    if (!_wait_arr.empty()) { _wait_arr[0]->show(); }

    _timer = zel::mem::SharedPtr<ControlBase>(new Timer(window, "timer", this));
    window.push_back(_timer);

    // The raw pointer reaches ScriptControl's own methods, which ControlBase does not offer;
    // _script owns the object from the next line on.
    auto* script_ptr = new ScriptControl(window, this);
    _script          = zel::mem::SharedPtr<ControlBase>(script_ptr);
    script_ptr->use_script_executer().set_initial_key_value("resource_path",
                                                             ResourceManager::get_resource_path());
    // The start values go in before the control joins the window, so the script has them at its
    // first tick.
    window.pass_key_value(script_ptr->use_script_executer());
    window.push_back(_script);
    _script->show();

    const int nbr_tips = ResourceManager::read_int(ResourceManager::get_text("install.nbr_tips.txt").c_str());
    for (int k = 0; k < nbr_tips; ++k)
    {
        zel::mem::SharedPtr<ControlBase> tip(
            new StaticImage(window, numbered("install.tip_%d.txt", k), "", this));
        window.push_back(tip);
        _tip_arr.push_back(tip);
    }
    // Without tips there is nothing to step through, so the next button goes and the quit button
    // waits for the script alone.
    if (!_tip_arr.empty())
    {
        _cur_tip = 0;
        _tip_arr[0]->show();
    }
    else { _next->hide(); }

    // The wait animation counts its time from here.
    _start_time = installer::platform::get_time();
    LogManager::log("InstallWindow::InstallWindow : creating OK");
}

void InstallWindow::do_notify(const std::string& name)
{
    if (name == "next")
    {
        if (!_tip_arr.empty())
        {
            // With a single tip, last is 0: a click changes no picture and only hides the button.
            const int last = int(_tip_arr.size()) - 1;
            if (_cur_tip < last)
            {
                ++_cur_tip;
                for (auto& tip : _tip_arr) { tip->hide(); }
                _tip_arr[size_t(_cur_tip)]->show();
            }
            if (_cur_tip == last) { _next->hide(); }
        }
    }
    else if (name == "quit") { _window.exit(); }
    else if (name == "script ended")
    {
        // ScriptControl repeats this notice at each tick; the flag lets the final page, the log
        // lines and the alert happen once.
        if (!_ended_flag)
        {
            _ended_flag = true;
            // Failed commands leave the installation incomplete: the page and the log say so, the
            // user is told, and the process ends with a failure status whichever way it ends.
            const int nbr_failed = use_script_executer().use_executer().get_nbr_failed();
            _back->hide();
            (nbr_failed > 0 ? _failed_back : _done_back)->show();
            // The whole page in its final state (full bar, no spinner) before any alert covers it.
            on_timer();
            // Called here as well, because the call at the end of do_notify() comes only after the
            // dialog.
            show_quit_if_done();
            if (nbr_failed == 0) { LogManager::log("Installation done"); }
            if (nbr_failed > 0 && !_failures_reported)
            {
                _failures_reported = true;
                _window.set_exit_status(installer::STATUS_FAILED);
                const int nbr_not_run = use_script_executer().get_nbr_not_run();
                LogManager::log("Installation incomplete: %d installation command%s failed",
                                nbr_failed, nbr_failed > 1 ? "s" : "");
                // With 1 failed command and 2 steps not run, the text reads "1 installation
                // command failed, so the 2 steps after it did not run."
                std::string explanation = std::to_string(nbr_failed) + " installation command" +
                                          (nbr_failed > 1 ? "s" : "") + " failed";
                if (nbr_not_run > 0)
                {
                    LogManager::log("Installation incomplete: %d later step%s not run",
                                    nbr_not_run, nbr_not_run > 1 ? "s" : "");
                    explanation += nbr_not_run > 1
                                       ? ", so the " + std::to_string(nbr_not_run) + " steps after it did not run"
                                       : std::string(", so the step after it did not run");
                }
                explanation += ".";
                // Only a log that is there is named.
                const std::string log_path = LogManager::use_instance().get_path();
                if (!log_path.empty())
                {
                    explanation += " The log " + log_path + " tells which. Please send it to us.";
                }
                DialogFactory dlg("Installation incomplete !", explanation.c_str());
            }
        }
    }
    else if (name == "timer") { on_timer(); }
    show_quit_if_done();
}

void InstallWindow::on_timer()
{
    // All frames are hidden first; once the script has ended none is shown again, which removes
    // the animation.
    for (auto& frame : _wait_arr) { frame->hide(); }
    if (!_ended_flag)
    {
        const double seconds = installer::platform::get_time() - _start_time;
        // The frame follows elapsed time, three per second, not the number of ticks. At 2.5 s, 7.5
        // is cut to 7, and with 4 frames 7 % 4 shows frame 3. Late ticks skip frames instead of
        // slowing the animation.
        int          frame   = int(seconds * 3);
        // The time can come out negative if the clock is set back; a negative remainder cast to
        // size_t would index far outside the array.
        if (frame < 0) { frame = 0; }
        if (!_wait_arr.empty()) { _wait_arr[size_t(frame % int(_wait_arr.size()))]->show(); }
    }
    float val = 0;
    // The casts are unchecked: _script and _progress_bar must hold controls whose value is a
    // float.
    static_cast<ControlTypeInterface<float>&>(*_script).do_get_val(val);
    static_cast<ControlTypeInterface<float>&>(*_progress_bar).do_set_val(val);
}

void InstallWindow::show_quit_if_done()
{
    // With 4 tips _cur_tip must be 3. The empty case needs its own test, since there the last
    // index would be -1 and _cur_tip stays 0.
    if (_ended_flag && (_tip_arr.empty() || _cur_tip == int(_tip_arr.size()) - 1)) { _quit->show(); }
}

int InstallWindow::get_wait_frame_shown() const noexcept
{
    for (size_t k = 0; k < _wait_arr.size(); ++k)
    {
        if (_wait_arr[k]->is_visible()) { return int(k); }
    }
    return -1;
}

float InstallWindow::get_progress_shown() const
{
    // Read back from the bar, not from the script, so it gives the value set by the last
    // on_timer().
    float val = 0;
    static_cast<ControlTypeInterface<float>&>(*_progress_bar).do_get_val(val);
    return val;
}
