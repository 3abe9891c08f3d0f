#pragma once

#include "pengui/ctrl/DefaultEventListener.h"

namespace mppi
{

class CopyPasteInterface;

// What the copy and the paste button listeners share: the target their button acts on. Without
// a target a press does nothing. GUI thread only.
class CopyPasteListenerBase : public pengui::DefaultEventListener
{
public:
    void                set_copy_paste(CopyPasteInterface& target) noexcept { _cp_ptr = &target; }
    CopyPasteInterface* use_copy_paste() const noexcept { return _cp_ptr; }

protected:
    // The target when event is the push button's press and a target is set; null otherwise.
    CopyPasteInterface* target_of(long event) const noexcept;

private:
    CopyPasteInterface* _cp_ptr = nullptr;  // not owned
};

}  // namespace mppi
