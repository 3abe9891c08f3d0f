#pragma once

#include "pengui/ctrl/ControlInterface.h"

namespace pengui
{

// Placeholder control: draws nothing and ignores the mouse and timers.
class EmptyCtrl : public ControlInterface
{
public:
    using ControlInterface::ControlInterface;

    int redraw(Redraw&) override { return 0; }
    int mouse_move(MouseMove&) override { return 0; }
    int mouse_click(MouseClick&) override { return 0; }
    int notify(Notify&) override { return 0; }
    int show_object(ShowObject&) override { return 0; }
};

}  // namespace pengui
