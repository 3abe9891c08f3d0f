#pragma once

namespace mppi
{

class TimeUnit;

// Helpers of the parameters whose natural value is a duration in beats.

// ln 65536: the curve of the envelope and morph times, 0..256 beats, so that 0.5 is about 1 beat.
constexpr double BEATS_CURVE_X = 11.090354888959125;

double beats_from_norm_exp256(float val) noexcept;
float  norm_from_beats_exp256(double beats) noexcept;

// Prints the duration of the given beats in the time unit's display unit, 6 characters at most,
// then copies it with the caller's buffer size.
void print_beats(const TimeUnit& unit, char* txt_0, long max_len, double beats);

// Reads a duration with the time unit's rules and gives beats clamped to [min_beats, max_beats];
// a result that is not a number becomes max_beats. ok_flag as scan_time sets it.
double scan_beats(const TimeUnit& unit, const char* txt_0, bool& ok_flag, double min_beats,
                  double max_beats);

}  // namespace mppi
