#pragma once

class Voice;
class VoicePoolInterface;

// State of one MIDI channel in the synth core: its pitch bend, the polyphony and the voice
// started last on the channel, from which mono lines and glides continue.
// Audio thread only, through the synth core.
class SynthGroup
{
public:
    SynthGroup() noexcept = default;
    virtual ~SynthGroup() = default;

    void  set_core(const VoicePoolInterface& core) noexcept { _core_ptr = &core; }
    void  set_polyphony(int nbr_voices) noexcept;
    int   get_polyphony() const noexcept { return _polyphony; }
    void  set_pitch_bend(float semitones) noexcept { _pitch_bend = semitones; }
    float get_pitch_bend() const noexcept { return _pitch_bend; }

    void set_latest_note_on_voice(int index) noexcept;
    int  get_latest_note_on_voice() const noexcept { return _latest_voice; }
    bool is_latest_note_on_voice_available() const noexcept { return _latest_flag; }

    // Among the core's first polyphony voices whatever their channel, the key-on voice whose
    // base pitch is nearest to pitch (the lowest index on ties); the latest voice when no key
    // is on or no core is set.
    int get_closest_note_on_voice(float pitch) const noexcept;

    // Voice index of the core; the core must be set.
    const Voice& use_voice(int index) const noexcept;

private:
    const VoicePoolInterface* _core_ptr     = nullptr;
    int                       _polyphony    = 0;
    float                     _pitch_bend   = 0.f;  // semitones
    int                       _latest_voice = 0;
    bool                      _latest_flag  = false;
};
