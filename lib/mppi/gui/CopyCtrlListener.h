#pragma once

#include "pengui/ctrl/DefaultEventListener.h"

namespace mppi
{

class CopyPasteInterface;

// Turns a press of its push button into a copy on the target; the button's other events do
// nothing. Without a target a press does nothing. GUI thread only.
class CopyCtrlListener : public pengui::DefaultEventListener
{
public:
    void                set_copy_paste(CopyPasteInterface& target) noexcept { _cp_ptr = &target; }
    CopyPasteInterface* use_copy_paste() const noexcept { return _cp_ptr; }

    void send_custom_event(long event, void* data_ptr) override;

private:
    CopyPasteInterface* _cp_ptr = nullptr;  // not owned
};

}  // namespace mppi
