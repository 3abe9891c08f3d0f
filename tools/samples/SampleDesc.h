#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace samplegen
{

// Pitch every pitched sample of the set is made for: note 60 at its own rate.
constexpr double kMiddleC = 261.6256;
// Largest tuning error allowed, in cents.
constexpr double kMaxCents = 0.1;
// Size budget of the whole set, WAV bytes.
constexpr std::int64_t kMaxSetBytes = 16 * 1024 * 1024;

enum class Kind
{
    CYCLE,  // exactly one period
    LOOP,   // pitched loop, every partial a whole multiple of rate / frames
    NOISE   // unpitched loop
};

// Source spectrum of one channel.
struct Spectrum
{
    enum class Type
    {
        SINE,
        SAW,
        SQUARE,
        TRIANGLE,
        PULSE,     // value: width 0..1
        SOFTSAW,   // value: roll-off per harmonic 0..1
        PARTIALS,  // ratio:amplitude pairs; ratios are harmonic numbers (whole for cycles)
        FORMANTS,  // groups of centre:bandwidth:gain over a saw source, one group per vowel
        DENSE,     // value: slope of the 1/h^slope amplitudes, random phases
        BREATH,    // value: half width in bins of the noise band around each harmonic
        WHITE,
        PINK,
        BAND  // lo, hi: band edges in Hz
    };
    struct Partial
    {
        double ratio = 1.0;
        double amp   = 1.0;
    };
    struct Formant
    {
        double freq  = 0.0;  // Hz
        double width = 0.0;  // Hz
        double gain  = 0.0;
    };
    Type                              type  = Type::SINE;
    double                            value = 0.0;
    double                            lo    = 0.0;
    double                            hi    = 0.0;
    std::vector<Partial>              partial_arr;
    std::vector<std::vector<Formant>> vowel_arr;
};

// How a loop's spectrum moves; every movement repeats a whole number of times per loop.
struct Change
{
    enum class Type
    {
        NONE,
        DETUNE,  // offset_arr: one voice per entry, offset in bins of the fundamental
        PWM,     // depth around the pulse width, rate sweeps per loop
        MORPH,   // rate passes through the vowel groups per loop
        DRIFT,   // depth of per-partial level motion, rate: highest number of swells per loop
        SWEEP,   // rate: sweeps of the band's centre per loop
        GUST     // depth of level motion, rate swells per loop
    };
    Type             type  = Type::NONE;
    double           depth = 0.0;
    int              rate  = 0;
    std::vector<int> offset_arr;
};

struct SampleDesc
{
    std::string   name;  // file name without ".wav"
    std::string   about;
    Kind          kind     = Kind::CYCLE;
    std::int64_t  frames   = 0;
    int           rate     = 0;
    int           channels = 0;
    std::uint32_t seed     = 0;
    Spectrum      spectrum_arr[2];  // left, right
    Change        change_arr[2];
    int           line = 0;  // of the header, for messages

    // Harmonic number of the fundamental in the loop's spectrum (1 for a cycle, 0 unpitched).
    std::int64_t get_fundamental_bin() const;
    std::int64_t get_wav_bytes() const;
};

// Reads the description of the set. The text is outside input: every field is checked, sizes
// are bounded, and any fault gives false with "line N: ..." in err and no entries.
//
//   # comment
//   [Name]
//   about    = one line saying what the file is for
//   kind     = cycle | loop | noise
//   frames   = 512
//   rate     = 133952
//   channels = 1 | 2
//   spectrum = saw                 (right_spectrum for the right channel, default the left's)
//   change   = detune -1 0 1       (right_change likewise; default none)
//   seed     = 7                   (the right channel uses seed + 1)
bool read_sample_desc(const std::string& text, std::vector<SampleDesc>& desc_arr, std::string& err);

// Plain ASCII letters, digits, spaces and hyphens, 1 to 27 characters, starting and ending with
// a letter or digit: the name passes every path form unchanged and fits 31 characters with
// ".wav".
bool is_valid_sample_name(const std::string& name);

// Cents from kMiddleC.
double cents_from_middle_c(double freq);

}  // namespace samplegen
