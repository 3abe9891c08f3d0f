#pragma once

#include "basic/AllocAlign.h"
#include "basic/Array.h"

#include <vector>

// The one block of sample memory the whole engine works through: 13 mono buffers of 128
// samples. 128 is the longest run a stage writes: sub-blocks of at most 64 samples, rendered at
// up to twice the host rate. Audio thread only; stages hold it by reference and never copy it.
using AudioBusBuf = basic::Array<float, 128>;
using AudioBus    = basic::Array<AudioBusBuf, 13>;

// The DSP object's storage: one bus, on a 64-byte boundary for the SSE kernels.
using AudioBusStore = std::vector<AudioBus, basic::AllocAlign<AudioBus, 64>>;

// Buffer numbers: the contract between the stages. A buffer's early and late roles never
// overlap in time (each stage finishes before the next one starts).
enum AudioBusIdx : int
{
    AudioBusIdx_OSC_1       = 0,   // voice: oscillator 1, then the voice's left channel
    AudioBusIdx_FINAL_L     = 0,   // effect: final left (or mono) output
    AudioBusIdx_OSC_2       = 1,   // voice: oscillator 2, then the voice's right channel
    AudioBusIdx_FINAL_R     = 1,   // effect: final right output
    AudioBusIdx_SUB         = 2,   // voice: sub oscillator scratch
    AudioBusIdx_SUM_L       = 3,   // voice sum, left
    AudioBusIdx_SUM_R       = 4,   // voice sum, right
    AudioBusIdx_SUB_SUM     = 5,   // sum of the voices' subs
    AudioBusIdx_SUB_PROD    = 6,   // 1 + sum - product of (1 + sub) over the voices
    AudioBusIdx_NOISE_0     = 7,   // shared white noise, channel 0
    AudioBusIdx_BAND_0      = 7,   // mix stage output: band 0 input
    AudioBusIdx_NOISE_1     = 8,   // shared white noise, channel 1 (stereo noise)
    AudioBusIdx_BAND_1      = 8,   // band 1 input
    AudioBusIdx_NOISE_FLT_L = 9,   // voice: filtered noise, left or mono
    AudioBusIdx_BAND_2      = 9,   // band 2 input
    AudioBusIdx_NOISE_FLT_R = 10,  // voice: filtered noise, right (stereo noise)
    AudioBusIdx_BAND_3      = 10,  // band 3 input
    AudioBusIdx_BAND_WORK_0 = 11,  // band work and link buffers
    AudioBusIdx_BAND_WORK_1 = 12,

    AudioBusIdx_NBR_ELT = 13
};

static_assert(AudioBus::size() == AudioBusIdx_NBR_ELT);
static_assert(sizeof(AudioBus) == sizeof(float) * 128 * 13, "buffers must be contiguous");

// Allocates the bus. The buffers start zeroed; the DSP object's synchronous clear zeroes them
// again before any sound.
inline AudioBusStore create_audio_bus_store() { return AudioBusStore(1); }
