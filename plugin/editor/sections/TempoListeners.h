#pragma once

#include "editor/GuiPart.h"

#include "mppi/gui/listen/ListenerBase.h"
#include "pengui/ctrl/DefaultEventListener.h"

namespace pengui
{
class ControlInterface;
class TextBox;
}  // namespace pengui

// The listeners of the tempo panel. Editor thread only.

// Tempo spin: host parameter 0 through the base listener; every change, from the user or the
// host side, prints the tempo and passes the time unit on to the editor's displays.
class TempoCtrlListener : public mppi::ListenerBase, public GuiPart
{
public:
    static constexpr long TXT_LEN = 128;

    void   init(pengui::TextBox& tb, ZDMalvarinGui& gui) noexcept;
    double change_num_val(double norm, int id) override;

private:
    pengui::TextBox* _tb_ptr = nullptr;  // not owned
};

// Tempo text box: a typed tempo (60 to 240) moves the tempo control at the user's priority; a
// text that is no number writes the current tempo again, which restores the box.
class TempoTextBoxListener : public pengui::DefaultEventListener, public GuiPart
{
public:
    static constexpr int USER_PRIORITY = 200;

    void init(pengui::ControlInterface& ctrl, ZDMalvarinGui& gui) noexcept;
    void send_custom_event(long event, void* data_ptr) override;

private:
    pengui::ControlInterface* _ctrl_ptr = nullptr;  // not owned
};

// Time-unit toggle (seconds or beats); not placed in this edition.
class TempoUnitListener : public pengui::DefaultEventListener, public GuiPart
{
public:
    static constexpr int AUTO_PRIORITY = 255;

    void   init(ZDMalvarinGui& gui) noexcept { set_gui(gui); }
    void   update_value();
    double change_num_val_user(double val, int id) override;
};

// Frequency-unit toggle (hertz or note names); not placed in this edition.
class FreqUnitListener : public pengui::DefaultEventListener, public GuiPart
{
public:
    static constexpr int AUTO_PRIORITY = 255;

    void   init(ZDMalvarinGui& gui) noexcept { set_gui(gui); }
    void   update_value();
    double change_num_val_user(double val, int id) override;
};
