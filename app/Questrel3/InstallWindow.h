#pragma once

#include "Questrel3/ControlBase.h"
#include "Questrel3/ScriptExecuter.h"
#include "Questrel3/SharedPtr.h"

#include <vector>

class WindowBase;

// Invisible control that runs the installation script one step per tick and, once it is
// finished, reports "script ended" at every tick. Its value is the script's progression.
class ScriptControl : public ControlTypeInterface<float>
{
public:
    ScriptControl(WindowBase& window, ListenerBase* listener_ptr);
    ScriptExecuter& use_script_executer() noexcept { return _script; }
    void            do_get_val(float& val) override { val = _script.get_progression(); }
    void            do_set_val(float) override {}

protected:
    void do_mouse_down(int, int) override {}
    void do_mouse_up(int, int) override {}
    void do_mouse_enter(int, int) override {}
    void do_mouse_over(int, int) override {}
    void do_mouse_leave(int, int) override {}
    void do_tick() override;
    void do_draw(installer::platform::Canvas&) override {}

private:
    ScriptExecuter _script;
};

// Last phase: runs the script with a progress bar, a wait animation and tip pictures; the quit
// button appears once the script has ended and the last tip has been reached. Once the script has
// ended, the background gives way to one saying whether the installation is complete.
class InstallWindow : public ListenerBase
{
public:
    explicit InstallWindow(WindowBase& window);

    int  get_current_tip() const noexcept { return _cur_tip; }
    bool is_ended() const noexcept { return _ended_flag; }
    bool is_next_shown() const noexcept { return _next->is_visible(); }
    bool is_quit_shown() const noexcept { return _quit->is_visible(); }
    // 0: the background of a running installation, 1: complete, 2: incomplete.
    int get_page_shown() const noexcept
    {
        return _done_back->is_visible() ? 1 : _failed_back->is_visible() ? 2 : 0;
    }
    // The wait frame shown, or -1.
    int   get_wait_frame_shown() const noexcept;
    float get_progress_shown() const;
    ScriptExecuter& use_script_executer() { return static_cast<ScriptControl&>(*_script).use_script_executer(); }

protected:
    void do_notify(const std::string& name) override;

private:
    void on_timer();
    void show_quit_if_done();

    WindowBase&                                   _window;
    zel::mem::SharedPtr<ControlBase>              _back;
    zel::mem::SharedPtr<ControlBase>              _done_back;
    zel::mem::SharedPtr<ControlBase>              _failed_back;
    zel::mem::SharedPtr<ControlBase>              _next;
    zel::mem::SharedPtr<ControlBase>              _quit;
    zel::mem::SharedPtr<ControlBase>              _progress_bar;
    zel::mem::SharedPtr<ControlBase>              _script;
    zel::mem::SharedPtr<ControlBase>              _timer;
    std::vector<zel::mem::SharedPtr<ControlBase>> _tip_arr;
    std::vector<zel::mem::SharedPtr<ControlBase>> _wait_arr;
    int                                           _cur_tip    = 0;
    bool                                          _ended_flag = false;
    double                                        _start_time = 0;
    bool                                          _failures_reported = false;
};
