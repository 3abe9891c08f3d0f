// The tuning reader of the factory checks, on tones whose pitch is known exactly.
#include "dsprun/ProgramRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace
{

using dsprun::ProgramRender;
constexpr double FS = ProgramRender::FS;

// Band-limited saw of amplitude about amp.
double saw(double f, double t, double amp)
{
    double x = 0;
    for (int h = 1; h * f < FS / 2; ++h)
    {
        x += std::sin(2 * std::numbers::pi * h * f * t) / h;
    }
    return amp * x * 2 / std::numbers::pi;
}

double sine(double f, double t, double amp) { return amp * std::sin(2 * std::numbers::pi * f * t); }

// Interleaved stereo, the same signal on both channels.
std::vector<float> make(double len_s, const std::function<double(double)>& fnc)
{
    std::vector<float> inter;
    for (long i = 0; i < long(len_s * FS); ++i)
    {
        const float x = float(fnc(double(i) / FS));
        inter.push_back(x);
        inter.push_back(x);
    }
    return inter;
}

double cents(double f, double ref) { return 1200 * std::log2(f / ref); }

struct ToneCase
{
    const char*                   _label;
    std::function<double(double)> _fnc;
    double                        _lo;
    double                        _hi;
    double                        _expect;   // Hz; 0: no reading
    double                        _tol_ct;   // cents
};

const ToneCase tone_case_arr[] = {
    {"Sine", [](double t) { return sine(440, t, 0.5); }, 300, 600, 440, 0.001},
    {"SawMiddleC", [](double t) { return saw(261.6256, t, 0.5); }, 200, 400, 261.6256, 0.001},
    // The search reaches an octave either side: neither 220 Hz (every second period matches
    // too) nor 880 Hz may win.
    {"SawWideRange", [](double t) { return saw(440, t, 0.5); }, 100, 1000, 440, 0.001},
    {"StrongSecondHarmonic",
     [](double t) { return sine(440, t, 0.15) + sine(880, t, 0.4); }, 300, 1000, 440, 0.001},
    // A quiet sub an octave down reinforces the note; the note is still read.
    {"SawOverSub", [](double t) { return saw(440, t, 0.4) + sine(220, t, 0.1); }, 300, 600, 440,
     0.001},
    // An ensemble detuned by +-10 cents is heard at its centre.
    {"DetunedPair",
     [](double t) { return saw(440 * std::exp2(-10 / 1200.0), t, 0.3) +
                           saw(440 * std::exp2(10 / 1200.0), t, 0.3); },
     300, 600, 440, 0.05},
    // A hard-synced wave whose restart point scans: the harmonics sit on the master's rate,
    // weaker lines beside them do not, and the master is what is heard.
    {"SideLinesBesideHarmonics",
     [](double t)
     {
         return saw(440, t, 0.5) + sine(445.7, t, 0.05) + sine(1328, t, 0.1) +
                sine(1768.8, t, 0.1);
     },
     300, 600, 440, 1.0},
    {"RangeUpsideDown", [](double t) { return sine(440, t, 0.5); }, 600, 300, 0, 0},
    {"RangeBeyondNyquist", [](double t) { return sine(440, t, 0.5); }, 300, 30000, 0, 0},
    {"QuietTail", [](double t) { return sine(440, t, 5e-5); }, 300, 600, 0, 0},
    {"Silence", [](double) { return 0.0; }, 300, 600, 0, 0},
    {"WhiteNoise",
     [](double t)
     {
         // A fixed integer hash: the same noise on every run.
         auto h = std::uint32_t(std::lround(t * FS)) * 2654435761u;
         h ^= h >> 15;
         h *= 2246822519u;
         h ^= h >> 13;
         return 0.3 * (double(h & 0xFFFF) / 32768.0 - 1);
     },
     300, 600, 0, 0},
};

class ProgramRenderTone : public ::testing::TestWithParam<ToneCase>
{
};

TEST_P(ProgramRenderTone, ReadsTheHeardPitch)
{
    const ToneCase& c     = GetParam();
    const auto      inter = make(0.7, c._fnc);
    const double f = ProgramRender::estimate_freq(inter, long(0.1 * FS), long(0.5 * FS), c._lo, c._hi);
    if (c._expect == 0) { EXPECT_EQ(f, 0.0); }
    else
    {
        ASSERT_GT(f, 0.0);
        EXPECT_NEAR(cents(f, c._expect), 0.0, c._tol_ct) << f << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P(Tones, ProgramRenderTone, ::testing::ValuesIn(tone_case_arr),
                         [](const auto& info) { return std::string(info.param._label); });

TEST(ProgramRenderHeld, ReadsTheLoudPartOfTheNote)
{
    // A glide from 330 Hz over the first 60 ms, 440 Hz held with a fade, then a release tail
    // that rings at 470 Hz: only the held part may be read.
    const auto inter = make(2.0,
                            [](double t)
                            {
                                if (t < 0.06) { return saw(330, t, 0.5); }
                                if (t < 1.2) { return saw(440, t, 0.5 * std::exp(-t)); }
                                return sine(470, t, 0.001);
                            });
    const double f = ProgramRender::estimate_held_freq(inter, 0.f, 1.5f, 300, 600);
    ASSERT_GT(f, 0.0);
    EXPECT_NEAR(cents(f, 440), 0.0, 0.001) << f << " Hz";
}

TEST(ProgramRenderHeld, FindsNothingInATooShortOrSilentNote)
{
    const auto tone = make(1.0, [](double t) { return saw(440, t, 0.5); });
    // Shorter than four periods of the lowest frequency once the onset is skipped.
    EXPECT_EQ(ProgramRender::estimate_held_freq(tone, 0.f, 0.11f, 300, 600), 0.0);
    // A note beyond the end of the render reads only the frames that exist.
    EXPECT_GT(ProgramRender::estimate_held_freq(tone, 0.f, 5.f, 300, 600), 0.0);
    const auto silent = make(1.0, [](double) { return 0.0; });
    EXPECT_EQ(ProgramRender::estimate_held_freq(silent, 0.f, 1.f, 300, 600), 0.0);
}

// The level reader behind the factory checks of fundamentals: a low bass note beside a strong
// upper partial, an off-bin frequency, and a chord whose lines sit a few bins apart.
TEST(ProgramRenderSpectrum, ReadsEachLinesAmplitude)
{
    const auto inter = make(1.0,
                            [](double t)
                            {
                                return sine(41.2034, t, 0.05) + sine(247.6, t, 0.35) +
                                       sine(130.8128, t, 0.2) + sine(138.5913, t, 0.02);
                            });
    const auto spectrum  = ProgramRender::spectrum(inter, long(0.1 * FS), long(0.8 * FS));
    const struct
    {
        double _hz;
        double _amp;
    } line_arr[] = {{41.2034, 0.05}, {247.6, 0.35}, {130.8128, 0.2}, {138.5913, 0.02}};
    for (const auto& l : line_arr)
    {
        EXPECT_NEAR(spectrum.line_db(l._hz, 30), 20 * std::log10(l._amp), 0.5) << l._hz << " Hz";
    }
    EXPECT_NEAR(spectrum.peak_db(15, FS / 2), 20 * std::log10(0.35), 0.5);
    // Between the lines only the window's skirts remain.
    EXPECT_LT(spectrum.peak_db(60, 110), 20 * std::log10(0.05) - 30);
}

TEST(ProgramRenderSpectrum, GivesTheFloorOutsideTheFramesOrTheBand)
{
    const auto       tone     = make(0.5, [](double t) { return sine(440, t, 0.5); });
    constexpr double floor_db = ProgramRender::FLOOR_DB;
    EXPECT_EQ(ProgramRender::spectrum(tone, long(0.3 * FS), long(0.3 * FS)).peak_db(0, FS / 2),
              floor_db);
    EXPECT_EQ(ProgramRender::spectrum(tone, -1, 100).peak_db(0, FS / 2), floor_db);
    const auto spectrum = ProgramRender::spectrum(tone, 0, long(0.4 * FS));
    EXPECT_EQ(spectrum.peak_db(500, 400), floor_db);
    EXPECT_EQ(spectrum.peak_db(FS, 2 * FS), floor_db);
    EXPECT_NEAR(spectrum.peak_db(-100, FS), 20 * std::log10(0.5), 0.5);
}

}  // namespace
