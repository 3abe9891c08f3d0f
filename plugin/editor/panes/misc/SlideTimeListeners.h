#pragma once

#include "editor/GuiPart.h"

#include "mppi/gui/listen/ListenerBase.h"

namespace pengui
{
class ControlInterface;
class TextBox;
}  // namespace pengui

// A slide-time knob with a text box beside it. The knob's listener prints the value of its
// parameter into the box and has the editor re-apply the DSP part's time unit; the box's listener
// reads a typed value back into the knob. Each is initialised with the other control. Neither
// owns anything. GUI thread only.
class SlideTimeCtrlListener : public mppi::ListenerBase, public GuiPart
{
public:
    static constexpr long MAX_TXT_LEN = 128;

    void init(pengui::TextBox& tb, ZDMalvarinGui& gui) noexcept
    {
        _tb_ptr = &tb;
        set_gui(gui);
    }
    // Returns the value unchanged; without a parameter, box or editor it only passes the value
    // to the side manager.
    double change_num_val(double val, int priority) override;

private:
    pengui::TextBox* _tb_ptr = nullptr;  // not owned
};

class SlideTimeTbListener : public pengui::DefaultEventListener, public GuiPart
{
public:
    static constexpr int PRIORITY = 200;

    void init(pengui::ControlInterface& knob, ZDMalvarinGui& gui) noexcept
    {
        _knob_ptr = &knob;
        set_gui(gui);
    }
    // A validated entry (event 2) moves the knob as a user edit, to the typed value or, when the
    // text does not read as a value of the knob's parameter, back to the parameter's value.
    void send_custom_event(long event, void* data_ptr) override;

private:
    pengui::ControlInterface* _knob_ptr = nullptr;  // not owned
};
