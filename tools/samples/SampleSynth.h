#pragma once

#include "samples/SampleDesc.h"

#include <cstdint>
#include <string>
#include <vector>

namespace samplegen
{

// Peak level of every channel, dBFS.
constexpr double kPeakDb = -1.0;

// One channel (0 left, 1 right) as the formulas give it, before DC and level are set. Pitched
// content is additive over whole bins of the file's length, so the file loops seamlessly and
// holds nothing at or above its Nyquist frequency; noise runs its filters round the loop twice
// so that their state at the end meets the start.
std::vector<double> render_channel(const SampleDesc& desc, int chn);

// The whole file: per channel DC removed and the peak set to kPeakDb, rounded to 16 bits,
// interleaved. False with a message when the result breaks the wrap rule (the step from the
// last frame to the first larger than every step inside).
bool render_sample(const SampleDesc& desc, std::vector<std::int16_t>& frame_arr, std::string& err);

// Largest step inside one channel and the step from its last frame to its first.
struct StepInfo
{
    int max_inside = 0;
    int wrap       = 0;
};
StepInfo measure_steps(const std::vector<std::int16_t>& frame_arr, int channels, int chn);

}  // namespace samplegen
