#pragma once

#include "pengui/ctrl/DefaultEventListener.h"

namespace dsp
{
class ClipDetector;
}

namespace mppi
{

// Lights its diode while the detector reports clipping: on every tick of the diode it takes the
// detector's latch (read and cleared in one step, so a clip landing meanwhile is kept for the
// next tick) and changes the light only when the state changes. Without a detector it does
// nothing. GUI thread only; the latch is the one datum shared with the audio thread.
class ListenerClipLed : public pengui::DefaultEventListener
{
public:
    static constexpr int PRIORITY = 200;

    void set_clip_detector(dsp::ClipDetector& detector) noexcept { _det_ptr = &detector; }
    dsp::ClipDetector* use_clip_detector() const noexcept { return _det_ptr; }
    bool               get_last_state() const noexcept { return _last_state_flag; }

    void send_custom_event(long event, void* data_ptr) override;
    void refresh_led_state();

private:
    dsp::ClipDetector* _det_ptr         = nullptr;  // owned by the DSP part
    bool               _last_state_flag = false;
};

}  // namespace mppi
