#pragma once

// Exclusion filter of the preset codec: a set bit keeps the destination's group, a clear bit
// takes the group from the source. Only the low 16 bits count.
enum PresetFltFlag : long
{
    PresetFltFlag_SPL_OSC      = 0x0001,  // the two sample oscillators
    PresetFltFlag_VOICE_FILTER = 0x0002,  // voice filter and voice volume
    PresetFltFlag_SPREAD       = 0x0004,  // oscillator spread and balance
    PresetFltFlag_SUB_OSC      = 0x0008,
    PresetFltFlag_NOISE        = 0x0010,
    PresetFltFlag_MIX          = 0x0020,  // mix matrix
    PresetFltFlag_BANDS        = 0x0040,  // band linking and the four bands
    PresetFltFlag_POLYPHONY    = 0x0080,
    PresetFltFlag_PORTAMENTO   = 0x0100,  // portamento time and polyphony mode
    PresetFltFlag_ROUTING      = 0x0200,  // the three band routing flags
    PresetFltFlag_MASTER       = 0x0400,  // master volume and limiter amount
    PresetFltFlag_TEMPO        = 0x0800,
    PresetFltFlag_MALV_MIDI    = 0x1000,  // Malvarin settings and MIDI modulations
    PresetFltFlag_SAMPLES      = 0x2000,
    PresetFltFlag_AUTHOR       = 0x4000,
    PresetFltFlag_LFO_PHASE    = 0x8000,

    PresetFltFlag_NONE = 0x0000,
    PresetFltFlag_ALL  = 0xFFFF
};
