#pragma once

#include "pengui/ctrl/DefaultEventListener.h"

class GuiKeyboardInterface;

// The hold switch's listener: on latches the keys, off releases them. Editor thread only.
class KbdToggleListener : public pengui::DefaultEventListener
{
public:
    explicit KbdToggleListener(GuiKeyboardInterface& kbd) noexcept : _kbd(kbd) {}

    double change_num_val_user(double val, int priority) override;

private:
    GuiKeyboardInterface& _kbd;
};
