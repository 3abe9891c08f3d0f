#pragma once

#include "editor/GuiPart.h"

#include "pengui/ctrl/MiscMgrInterface.h"

// A side manager of a control's listener that is also a part of the editor. It refers to the
// editor (set by init) and owns nothing; by default it ignores the control's changes and
// messages. Destroying it detaches nothing: its owner destroys it together with the listener it
// serves. GUI thread only.
class GuiMiscMgrBase : public pengui::MiscMgrInterface, public GuiPart
{
public:
    int init(ZDMalvarinGui& gui) noexcept
    {
        set_gui(gui);
        return 0;
    }

    void misc_change_num_val(double, int) override {}
    void misc_spy_message_pre(const pengui::MessageInterface&) override {}
    void misc_spy_message_post(const pengui::MessageInterface&) override {}
};
