#pragma once

namespace mppi
{

// The key LEDs of the Malvarin zone as the editor sees them. The editor reads the levels without
// a lock while the audio thread fades them; a reading may mix two consecutive ticks.
class MalvLedMgrInterface
{
public:
    struct LedValue
    {
        int   _key = 0;
        float _val = 0;  // level 0..1
    };

    virtual ~MalvLedMgrInterface() = default;

    virtual int   get_nbr_key() const              = 0;  // [any]
    virtual float get_key_led_value(int key) const = 0;  // [any]
    virtual void  activate(bool active_flag)       = 0;  // [any] the LEDs move only while active
    virtual bool  is_active() const                = 0;  // [any]
    // [any] Posts a reset for the next LED tick: all dark, then key lit when key >= 0. A newer
    // post replaces one not taken yet.
    virtual void reset_async(int key) = 0;
};

}  // namespace mppi
