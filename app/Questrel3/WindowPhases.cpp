/*
 * Builds the controls of four installer pages and answers their notifications. Each constructor
 * creates its controls through add_shown, which puts them in the window's list and shows them,
 * while the page keeps references for reading them later. A control reports back through do_notify
 * with the name it was given, and the page compares that name to decide what to do. Choices travel
 * onward as "true" or "false" texts under install_ keys, written to the window just before next()
 * is called.
 */
#include "Questrel3/WindowPhases.h"

#include "Questrel3/DialogFactory.h"
#include "Questrel3/LogManager.h"
#include "Questrel3/PictureControls.h"
#include "Questrel3/ResourceManager.h"
#include "Questrel3/Startup.h"
#include "Questrel3/WindowBase.h"

namespace
{

// The cast is unchecked, so ctrl must be non-null and really be a control with a bool value; here
// only FlipFlop controls are passed in.
bool get_flag(const zel::mem::SharedPtr<ControlBase>& ctrl)
{
    bool val = false;
    static_cast<ControlTypeInterface<bool>&>(*ctrl).do_get_val(val);
    return val;
}

void set_flag(const zel::mem::SharedPtr<ControlBase>& ctrl, bool val)
{
    static_cast<ControlTypeInterface<bool>&>(*ctrl).do_set_val(val);
}

// Returns string literals, so the pointer stays valid for the whole run.
const char* txt_of(bool val) { return val ? "true" : "false"; }

// The stop alert with two resource texts.
void alert_from(const char* error_name_0, const char* explanation_name_0)
{
    // Both strings are declared before dlg and so destroyed after it, which keeps the c_str()
    // pointers valid for the dialog's whole life.
    const std::string error       = ResourceManager::get_text(error_name_0);
    const std::string explanation = ResourceManager::get_text(explanation_name_0);
    DialogFactory     dlg(error.c_str(), explanation.c_str());
}

}  // namespace

// Wraps the raw pointer at once, so the caller must pass a freshly allocated control and must not
// delete it. The control joins the window's list before it is shown.
zel::mem::SharedPtr<ControlBase> add_shown(WindowBase& window, ControlBase* ctrl_ptr)
{
    zel::mem::SharedPtr<ControlBase> ctrl(ctrl_ptr);
    window.push_back(ctrl);
    ctrl->show();
    return ctrl;
}

IntroWindow::IntroWindow(WindowBase& window) : _window(window)
{
    LogManager::log("IntroWindow::IntroWindow : creating...");
    _next = add_shown(window, new PushButton(window, "intro.back.txt", "next", this));
    LogManager::log("IntroWindow::IntroWindow : creating OK");
}

void IntroWindow::do_notify(const std::string& name)
{
    if (name != "next") { return; }
    LogManager::log("IntroWindow::do_notify : next...");
    _window.next();
}

LicenseWindow::LicenseWindow(WindowBase& window) : _window(window)
{
    LogManager::log("LicenseWindow::LicenseWindow : creating...");
    _back       = add_shown(window, new StaticImage(window, "license.back.txt", "", this));
    _scroll     = add_shown(window, new ScrollImage(window, "license.scroll.txt"));
    _accept     = add_shown(window, new PushButton(window, "license.accept.txt", "accept", this));
    _not_accept = add_shown(window, new PushButton(window, "license.not_accept.txt", "not_accept", this));
    _slider     = add_shown(window, new Slider(window, "license.slider.txt", "slider", this));
    LogManager::log("LicenseWindow::LicenseWindow : creating OK");
}

// Declining stores the exit status before calling exit(), so the status is already in place when
// the window is left. A slider move copies the slider's value unchanged to the scroll picture. The
// background's empty name matches no branch.
void LicenseWindow::do_notify(const std::string& name)
{
    if (name == "accept") { _window.next(); }
    else if (name == "not_accept")
    {
        alert_from("error.license_not_accept.txt", "explanation.license_not_accept.txt");
        _window.set_exit_status(installer::STATUS_CANCELLED);
        _window.exit();
    }
    else if (name == "slider")
    {
        float val = 0;
        static_cast<ControlTypeInterface<float>&>(*_slider).do_get_val(val);
        static_cast<ControlTypeInterface<float>&>(*_scroll).do_set_val(val);
    }
}

// Reads the position back from the scroll picture, not from the slider.
float LicenseWindow::get_scroll_val() const
{
    float val = 0;
    static_cast<ControlTypeInterface<float>&>(*_scroll).do_get_val(val);
    return val;
}

// All four formats start switched on. The flip-flops carry an empty name, so do_notify ignores
// them and their states are read only when "next" arrives.
ChooseWindow::ChooseWindow(WindowBase& window) : _window(window)
{
    LogManager::log("ChooseWindow::ChooseWindow : creating...");
    _back = add_shown(window, new StaticImage(window, "choose.back.txt", "", this));
    _next = add_shown(window, new PushButton(window, "choose.next.txt", "next", this));
    _au   = add_shown(window, new FlipFlop(window, "choose.au.txt", "", this));
    set_flag(_au, true);
    _vst = add_shown(window, new FlipFlop(window, "choose.vst.txt", "", this));
    set_flag(_vst, true);
    _rtas = add_shown(window, new FlipFlop(window, "choose.rtas.txt", "", this));
    set_flag(_rtas, true);
    _stal = add_shown(window, new FlipFlop(window, "choose.stal.txt", "", this));
    set_flag(_stal, true);
    LogManager::log("ChooseWindow::ChooseWindow : creating OK");
}

void ChooseWindow::do_notify(const std::string& name)
{
    if (name != "next") { return; }
    const bool au = get_flag(_au), vst = get_flag(_vst), rtas = get_flag(_rtas), stal = get_flag(_stal);
    // With no format chosen, the alert is shown and the page stays: no key is written and next()
    // is not called.
    if (!au && !vst && !rtas && !stal)
    {
        alert_from("error.select_format.txt", "explanation.select_format.txt");
        return;
    }
    _window.set_initial_key_value("install_au", txt_of(au));
    _window.set_initial_key_value("install_vst", txt_of(vst));
    _window.set_initial_key_value("install_rtas", txt_of(rtas));
    _window.set_initial_key_value("install_stal", txt_of(stal));
    _window.next();
}

// The pair must start with opposite values, because do_notify only keeps them opposite when one of
// them reports a change.
SkinWindow::SkinWindow(WindowBase& window) : _window(window)
{
    LogManager::log("SkinWindow::SkinWindow : creating...");
    _back = add_shown(window, new StaticImage(window, "skin.back.txt", "", this));
    _next = add_shown(window, new PushButton(window, "skin.next.txt", "next", this));
    _cs   = add_shown(window, new FlipFlop(window, "skin.cs.txt", "cs", this));
    set_flag(_cs, true);
    _fs = add_shown(window, new FlipFlop(window, "skin.fs.txt", "fs", this));
    set_flag(_fs, false);
    LogManager::log("SkinWindow::SkinWindow : creating OK");
}

void SkinWindow::do_notify(const std::string& name)
{
    // The control that reported is read and the other one gets the opposite value. If _fs now
    // reads true, _cs becomes false; if _cs now reads false, _fs becomes true. One of the two is
    // therefore on.
    if (name == "cs") { set_flag(_fs, !get_flag(_cs)); }
    else if (name == "fs") { set_flag(_cs, !get_flag(_fs)); }
    else if (name == "next")
    {
        const bool cs = get_flag(_cs);
        const bool fs = get_flag(_fs);
        // Equal values mean that the either-or rule of the two flip-flops has been broken, so
        // there is no single skin to pass on.
        if (cs == fs)
        {
            LogManager::log_fatal("SkinWindow::do_notify : cs_flag and fs_flag have the same value");
        }
        _window.set_initial_key_value("install_cs", txt_of(cs));
        _window.set_initial_key_value("install_fs", txt_of(fs));
        _window.next();
    }
}
