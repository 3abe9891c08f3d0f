#pragma once

#include "Questrel3/ControlBase.h"
#include "Questrel3/SharedPtr.h"

class WindowBase;

// The first four phases of the installer window: intro, licence, formats and skin.

// First phase: one picture button that moves on.
class IntroWindow : public ListenerBase
{
public:
    explicit IntroWindow(WindowBase& window);

protected:
    void do_notify(const std::string& name) override;

private:
    WindowBase&                      _window;
    zel::mem::SharedPtr<ControlBase> _next;
};

// Second phase: the licence agreement as a tall picture scrolled by a slider, with accept and
// decline buttons; declining ends the installer.
class LicenseWindow : public ListenerBase
{
public:
    explicit LicenseWindow(WindowBase& window);
    float get_scroll_val() const;

protected:
    void do_notify(const std::string& name) override;

private:
    WindowBase&                      _window;
    zel::mem::SharedPtr<ControlBase> _back;
    zel::mem::SharedPtr<ControlBase> _scroll;
    zel::mem::SharedPtr<ControlBase> _slider;
    zel::mem::SharedPtr<ControlBase> _accept;
    zel::mem::SharedPtr<ControlBase> _not_accept;
};

// Third phase: the plug-in formats to install, at least one.
class ChooseWindow : public ListenerBase
{
public:
    explicit ChooseWindow(WindowBase& window);

protected:
    void do_notify(const std::string& name) override;

private:
    WindowBase&                      _window;
    zel::mem::SharedPtr<ControlBase> _back;
    zel::mem::SharedPtr<ControlBase> _next;
    zel::mem::SharedPtr<ControlBase> _au;
    zel::mem::SharedPtr<ControlBase> _vst;
    zel::mem::SharedPtr<ControlBase> _rtas;
    zel::mem::SharedPtr<ControlBase> _stal;
};

// Fourth phase: one of two skins, as a pair of radio buttons.
class SkinWindow : public ListenerBase
{
public:
    explicit SkinWindow(WindowBase& window);

protected:
    void do_notify(const std::string& name) override;

private:
    WindowBase&                      _window;
    zel::mem::SharedPtr<ControlBase> _back;
    zel::mem::SharedPtr<ControlBase> _next;
    zel::mem::SharedPtr<ControlBase> _cs;
    zel::mem::SharedPtr<ControlBase> _fs;
};

// Adds a control to the window and shows it; the phase keeps its own reference.
zel::mem::SharedPtr<ControlBase> add_shown(WindowBase& window, ControlBase* ctrl_ptr);
