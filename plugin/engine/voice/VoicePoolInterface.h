#pragma once

class Voice;

// The voices of a synth core, as a channel group scans them to find where a glide starts.
// Audio thread only.
class VoicePoolInterface
{
public:
    virtual ~VoicePoolInterface() = default;

    // index is within 0 .. the core's voice count - 1.
    const Voice& use_voice(int index) const noexcept { return do_use_voice(index); }

protected:
    virtual const Voice& do_use_voice(int index) const noexcept = 0;
};
