#pragma once

#include "pengui/ctrl/DefaultEventListener.h"

namespace mppi
{
class MalvLedMgrInterface;
}

// Drives one key LED of the Malvarin zone from the DSP part's LED levels: on each tick of its
// meter it reads the key's level and pushes it only when it moved, so a steady LED costs no
// redraw. The levels are atomics written by the audio thread; this side only reads them.
// Editor thread only.
class MalvarinVuListener : public pengui::DefaultEventListener
{
public:
    void init(mppi::MalvLedMgrInterface& led_mgr, int key) noexcept;
    void refresh_led_state();

    // The meter's tick (event 0); other events are not ours.
    void send_custom_event(long event, void* data_ptr) override;

    int   get_key() const noexcept { return _key; }
    float get_last_val() const noexcept { return _last_val; }

private:
    int                        _key         = -1;
    mppi::MalvLedMgrInterface* _led_mgr_ptr = nullptr;  // not owned
    float                      _last_val    = 0;        // the level the LED shows
};
