#pragma once

#include "mppi/hp/HPListenerBase.h"

// The preset name box of the MIDI-mapping pane: a validated text that names a preset, or gives
// its number, moves the preset button there as a user change; any other text is replaced by the
// current preset's name. GUI thread only.
class MPCPresetTbListener : public mppi::HPListenerBase
{
public:
    static constexpr int USER_PRIORITY = 200;

    void set_ctrl_listener(mppi::HPListenerBase& listener) noexcept
    {
        _ctrl_listener_ptr = &listener;
    }
    mppi::HPListenerBase* use_ctrl_listener() const noexcept { return _ctrl_listener_ptr; }

    void send_custom_event(long event, void* data_ptr) override;  // 2: validated text

private:
    mppi::HPListenerBase* _ctrl_listener_ptr = nullptr;  // not owned
};
