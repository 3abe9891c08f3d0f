#pragma once

#include "engine/voice/osc/NoiseMgrInterface.h"
#include "engine/voice/VoicePoolInterface.h"

class SynthGroup;

// What a voice needs of the synth core that owns it: the channel group of its note, whether
// the subs are in use, the shared white noise and, through the group, its sibling voices.
// Audio thread only.
class VoiceOwnerInterface : public NoiseMgrInterface, public VoicePoolInterface
{
public:
    // chn is a MIDI channel, 0..15.
    SynthGroup& use_group(int chn) noexcept { return do_use_group(chn); }
    // The voices render their sub oscillators only while true.
    bool is_using_sub() const noexcept { return do_is_using_sub(); }

protected:
    virtual SynthGroup& do_use_group(int chn) noexcept   = 0;
    virtual bool        do_is_using_sub() const noexcept = 0;
};
