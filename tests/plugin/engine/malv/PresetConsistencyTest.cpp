/*
 * Checks the repair that brings a program's levels and cutoffs back into range, by building
 * programs value by value and reading the results in natural units. The expected numbers follow
 * one chain: oscillators, sub and noise give two source levels; these and the play mode give the
 * VCA; the levels after the VCA weigh the mix matrix; each matrix column is one band's input; the
 * bands' summed outputs give the master volume. Cutoffs depend on filter type and frequency alone.
 * The helper program starts neutral, so a test changes just the links it examines.
 */
#include "engine/malv/PresetConsistency.h"

#include "engine/fx/ParamMatrixMixGain.h"
#include "engine/voice/param/ParamGainMixin.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "zd_lib/param/ParamVoiceFilt.h"
#include "zd_lib/param/ParamVolumeMixin.h"

#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{

using PC        = PresetConsistency;
using VoiceGain = ParamGainMixin<4, 8>;
using Volume    = zd_lib::ParamVolumeMixin<10>;
using Cutoff    = zd_lib::ParamVoiceFiltCutoff;
using FiltType  = zd_lib::ParamVoiceFiltType;

constexpr int    PEAK_TYPE = 20;  // left alone by the cutoff repair
constexpr double SQRT2     = 1.4142135623730951;
constexpr double SQRT3     = 1.7320508075688772;

// The matrix is stored row by row: row 1, column 2 lies 4 * 1 + 2 = 6 steps past the base.
int mix_id(int row, int col) { return PC::ID_MIX_BASE + PC::ID_MIX_STEP * (4 * row + col); }
int band_id(int base, int band) { return base + PC::ID_BAND_STEP * band; }

// A program whose voice mixes both oscillators at full level and nothing else ("neutral"),
// in "Poly" mode, with an empty matrix, peak filters at 1 kHz, no distortion, parallel bands.
// Every other value holds a pattern that a repair must not touch.
class Prog
{
public:
    Prog()
    {
        _slot.set_nbr_param(PC::NBR_PARAM);
        // The pattern goes in first and the neutral settings then overwrite part of it. Its values
        // run from 0 to 96 / 97 and neighbours differ, so a write to a wrong id shows up against a
        // copy.
        for (int i = 0; i < PC::NBR_PARAM; ++i) { _slot[i] = float(i % 97) / 97.f; }
        set(PC::ID_BALANCE, 0.5f);
        set(PC::ID_SPREAD, 0.f);
        set(PC::ID_SUB_GAIN, 0.f);
        set(PC::ID_NOISE_GAIN, 0.f);
        set(PC::ID_NOISE_BALANCE, 0.5f);
        set(PC::ID_POLY_MODE, 0.f);
        set(PC::ID_SERIAL_12, 0.f);
        set(PC::ID_SERIAL_34, 0.f);
        set(PC::ID_SERIAL_GLOBAL, 0.f);
        set(PC::ID_MASTER_VOL, Volume::conv_d_to_n(1.0));
        // With an empty matrix no band gets any input and the level estimate is zero, so a test of
        // the master volume has to set gains first.
        for (int r = 0; r < 4; ++r)
        {
            for (int c = 0; c < 4; ++c) { set_mix(r, c, 0); }
        }
        for (int k = 0; k < 4; ++k)
        {
            set_type(k, PEAK_TYPE);
            set_cutoff(k, 1000);
            set(band_id(PC::ID_DIST_LVL, k), 0.f);
            set(band_id(PC::ID_DIST_DENSITY, k), 0.f);
            set(band_id(PC::ID_BAND_GAIN, k), Volume::conv_d_to_n(1.0));
        }
    }

    void set(int id, float n) { _slot[id] = n; }
    void set_mix(int row, int col, double gain)
    {
        set(mix_id(row, col), float(ParamMatrixMixGain::conv_gain_to_pos(gain)));
    }
    // Types 0 to 29 are spread evenly over 0 to 1: type 15 is stored as 15 / 29, about 0.517.
    void set_type(int band, int type) { set(band_id(PC::ID_FILT_TYPE, band), type / 29.f); }
    void set_cutoff(int band, double hz)
    {
        set(band_id(PC::ID_FILT_CUTOFF, band), Cutoff::conv_d_to_n(hz));
    }

    double vca() const { return VoiceGain::conv_n_to_d(_slot[PC::ID_VCA]); }
    double mix(int row, int col) const
    {
        return ParamMatrixMixGain::conv_pos_to_gain(_slot[mix_id(row, col)]);
    }
    double master() const { return Volume::conv_n_to_d(_slot[PC::ID_MASTER_VOL]); }
    double cutoff(int band) const
    {
        return Cutoff::conv_n_to_d(_slot[band_id(PC::ID_FILT_CUTOFF, band)]);
    }

    // Uses a new checker for each call, so no result can depend on an earlier program; reusing one
    // checker has its own test.
    void check()
    {
        PC pc;
        pc.check_preset(_slot);
    }

    mppi::ProgramSlot _slot;
};

// --- Voice level ------------------------------------------------------------------------------

struct VcaCase
{
    const char* _name;
    float       _poly_mode;  // normalised
    float       _old_vca;    // normalised, must not matter
    double      _vca;
};

class PresetConsistencyVca : public ::testing::TestWithParam<VcaCase>
{
};

TEST_P(PresetConsistencyVca, NeutralVoiceGetsTheVcaOfItsMode)
{
    Prog p;
    p.set(PC::ID_POLY_MODE, GetParam()._poly_mode);
    // The old VCA must be replaced, not scaled: starting from 0, no factor could reach 2.
    p.set(PC::ID_VCA, GetParam()._old_vca);
    p.check();
    EXPECT_NEAR(p.vca(), GetParam()._vca, 1e-5);
    EXPECT_EQ(p._slot[PC::ID_VCA], VoiceGain::conv_d_to_n(GetParam()._vca));
}

// The VCA is 4 / T, T being the root of the summed squares. Poly has four terms of 1, so T = 2 and
// the VCA is 2. Legato and Mono have three, so T = sqrt(3) and the VCA is about 2.309. A mode
// value of 0.2 still counts as Poly, while 0.25 is already Legato.
INSTANTIATE_TEST_SUITE_P(Modes, PresetConsistencyVca,
                         ::testing::Values(VcaCase{"Poly", 0.f, 0.9f, 2.0},
                                           VcaCase{"PolyFromSilence", 0.2f, 0.f, 2.0},
                                           VcaCase{"Legato", 0.5f, 0.1f, 4 / SQRT3},
                                           VcaCase{"LegatoAtTheStep", 0.25f, 0.1f, 4 / SQRT3},
                                           VcaCase{"Mono", 1.f, 1.f, 4 / SQRT3}),
                         [](const auto& info) { return std::string(info.param._name); });

// The extra signals raise T from 2 to sqrt(6), so the VCA falls from 2 to about 1.633.
TEST(PresetConsistency, SubAndNoiseCountInTheirSources)
{
    // Sub 1 into source 0; noise 0.5 fully right (N = 1) adds (0.5 * 2)^2 to source 1.
    Prog p;
    p.set(PC::ID_SUB_GAIN, VoiceGain::conv_d_to_n(1.0));
    p.set(PC::ID_NOISE_GAIN, VoiceGain::conv_d_to_n(0.5));
    p.set(PC::ID_NOISE_BALANCE, 1.f);
    p.check();
    // L^2 = 1 + 1, R^2 = 1 + 1, T = sqrt(2 + 1 + 2 + 1)
    EXPECT_NEAR(p.vca(), 4 / std::sqrt(6.0), 1e-5);
}

// Balance and spread decide which source each oscillator feeds. Source levels show as the
// column scaling of a matrix whose column 0 takes only source 0 and column 1 only source 1.
struct SourceCase
{
    const char* _name;
    float       _balance;  // normalised
    float       _spread;
    double      _lvl0;  // source levels l0, l1 after the VCA
    double      _lvl1;
};

class PresetConsistencySources : public ::testing::TestWithParam<SourceCase>
{
};

TEST_P(PresetConsistencySources, BalanceAndSpreadRouteTheOscillators)
{
    Prog p;
    p.set(PC::ID_BALANCE, GetParam()._balance);
    p.set(PC::ID_SPREAD, GetParam()._spread);
    p.set_mix(0, 0, 1);
    p.set_mix(1, 1, 1);
    p.check();
    // A column is turned down but not up: level 2 brings gain 1 to 0.5, while the column of a
    // silent source keeps its 1.
    const auto expected_gain = [](double lvl) { return (lvl > 1) ? 1 / lvl : 1.0; };
    EXPECT_NEAR(p.mix(0, 0), expected_gain(GetParam()._lvl0), 1e-6);
    EXPECT_NEAR(p.mix(1, 1), expected_gain(GetParam()._lvl1), 1e-6);
}

// BalanceRight worked through: both oscillators feed source 1, so its squared level is 2 and T =
// sqrt(0 + 2 + 1 + 1) = 2. The VCA is then 2, l1 is 2 * sqrt(2), about 2.83, and the gain in
// column 1 falls from 1 to about 0.354.
INSTANTIATE_TEST_SUITE_P(
    Table, PresetConsistencySources,
    ::testing::Values(SourceCase{"Centre", 0.5f, 0.f, 2, 2},
                      SourceCase{"BalanceRightBothInSource1", 1.f, 0.f, 0, 2 * SQRT2},
                      SourceCase{"BalanceLeftBothInSource0", 0.f, 0.f, 2 * SQRT2, 0},
                      SourceCase{"SpreadCrosses", 0.5f, 1.f, 2, 2},
                      // a = b = c = d = 0.5: L = R = 1 / sqrt 2, T = sqrt 3
                      SourceCase{"HalfSpreadSplits", 0.5f, 0.5f, 4 / SQRT3 / SQRT2,
                                 4 / SQRT3 / SQRT2}),
    [](const auto& info) { return std::string(info.param._name); });

// --- Mix matrix -------------------------------------------------------------------------------

TEST(PresetConsistency, ColumnWithinUnityStaysAndLouderOneIsScaledToUnity)
{
    // Neutral voice in "Poly": l0 = l1 = l2 = l3 = 2.
    Prog p;
    p.set_mix(0, 0, 0.4);  // norm 0.8
    p.set_mix(0, 1, 0.6);  // norm 2 * sqrt(0.36 + 0.64) = 2
    p.set_mix(1, 1, 0.8);
    p.set_mix(3, 2, 0.25);  // norm 2 * sqrt(0.0625 * 4) = 1, not above
    p.set_mix(0, 2, 0.25);
    p.set_mix(1, 2, 0.25);
    p.set_mix(2, 2, 0.25);
    const Prog before = p;
    p.check();
    EXPECT_NEAR(p.mix(0, 0), 0.4, 1e-6);
    // Column 1 had norm 2, so both its gains are halved and keep their ratio of 3 to 4.
    EXPECT_NEAR(p.mix(0, 1), 0.3, 1e-6);
    EXPECT_NEAR(p.mix(1, 1), 0.4, 1e-6);
    for (int r = 0; r < 4; ++r)
    {
        EXPECT_NEAR(p.mix(r, 2), 0.25, 1e-6) << r;
        EXPECT_NEAR(p.mix(r, 3), 0, 1e-9) << r;
    }
    EXPECT_NEAR(p._slot[mix_id(0, 0)], before._slot[mix_id(0, 0)], 1e-6);
}

TEST(PresetConsistency, RowsTwoAndThreeAreWeightedCrosswise)
{
    // In "Mono" l2 = 0 and l3 = V: row 2 counts with V, row 3 with nothing.
    Prog p;
    p.set(PC::ID_POLY_MODE, 1.f);
    p.set_mix(2, 0, 1);
    p.set_mix(3, 1, 1);
    p.check();
    // V is 4 / sqrt(3), about 2.309, so gain 1 shrinks to 1 / V = sqrt(3) / 4, about 0.433.
    EXPECT_NEAR(p.mix(2, 0), SQRT3 / 4, 1e-6);
    EXPECT_NEAR(p.mix(3, 1), 1, 1e-6);
}

// --- Bands and master volume ------------------------------------------------------------------

struct RouteCase
{
    const char* _name;
    bool        _ser12;
    bool        _ser34;
    bool        _serglb;
    double      _sum;  // o0 + o1 + o2 + o3 with every band input at 1
};

class PresetConsistencyRoute : public ::testing::TestWithParam<RouteCase>
{
};

// Every band input at exactly 1: column k takes source 0 at gain 1 (level 2) and is scaled.
Prog unity_inputs()
{
    Prog p;
    for (int k = 0; k < 4; ++k) { p.set_mix(0, k, 1); }
    return p;
}

TEST_P(PresetConsistencyRoute, MasterVolumeIsTheInverseOfTheEstimate)
{
    Prog p = unity_inputs();
    p.set(PC::ID_SERIAL_12, GetParam()._ser12 ? 1.f : 0.f);
    p.set(PC::ID_SERIAL_34, GetParam()._ser34 ? 0.75f : 0.25f);
    // The global flag is tried right at its threshold: exactly 0.5 still reads as off, 0.51 as on.
    p.set(PC::ID_SERIAL_GLOBAL, GetParam()._serglb ? 0.51f : 0.5f);
    p.check();
    EXPECT_NEAR(p.master(), 1 / GetParam()._sum, 1e-5);
}

// Signals that meet at a band add as the root of their squares. Serial12: band 1 gets its own 1
// and band 0's 1, so o1 = sqrt(2). SerialGlobal: bands 2 and 3 each get their own 1 and both
// outputs of the first pair, sqrt(1 + 1 + 1). With both flags only band 1 feeds on, which gives
// sqrt(1 + 2), again sqrt(3). AllSerial: o3 = sqrt(1 + 3) = 2.
INSTANTIATE_TEST_SUITE_P(
    Table, PresetConsistencyRoute,
    ::testing::Values(RouteCase{"Parallel", false, false, false, 4},
                      RouteCase{"Serial12", true, false, false, 3 + SQRT2},
                      RouteCase{"Serial34", false, true, false, 3 + SQRT2},
                      RouteCase{"SerialGlobal", false, false, true, 2 + 2 * SQRT3},
                      RouteCase{"Serial12AndGlobal", true, false, true, 1 + SQRT2 + 2 * SQRT3},
                      RouteCase{"AllSerial", true, true, true, 1 + SQRT2 + SQRT3 + 2}),
    [](const auto& info) { return std::string(info.param._name); });

TEST(PresetConsistency, FourNeutralParallelBandsGiveAQuarter)
{
    Prog p = unity_inputs();
    p.check();
    EXPECT_NEAR(p.master(), 0.25, 1e-6);
}

TEST(PresetConsistency, DistortionRaisesTheBandEstimate)
{
    // Level 1 and density 1: 2^((1 + 1) * 1) = 4.
    Prog p = unity_inputs();
    p.set(band_id(PC::ID_DIST_LVL, 2), 1.f);
    p.set(band_id(PC::ID_DIST_DENSITY, 2), 1.f);
    p.check();
    // The other three bands count 1 each: 1 + 1 + 4 + 1 = 7.
    EXPECT_NEAR(p.master(), 1 / 7.0, 1e-6);
}

TEST(PresetConsistency, QuietEstimateGivesTheMaximumAndSilenceKeepsTheVolume)
{
    Prog quiet;
    quiet.set_mix(0, 0, 0.02);  // level 0.04
    quiet.check();
    // The inverse would be 1 / 0.04 = 25, above the top of the volume's range, so the result is
    // held at 10.
    EXPECT_DOUBLE_EQ(quiet.master(), 10.0);

    Prog silent;
    // An estimate of zero has no inverse, so the volume already stored has to stay.
    silent.set(PC::ID_MASTER_VOL, 0.3f);
    silent.check();
    EXPECT_NEAR(silent._slot[PC::ID_MASTER_VOL], 0.3f, 1e-6);
}

struct CutoffCase
{
    const char* _name;
    int         _type;
    double      _hz;
    double      _expected;
};

class PresetConsistencyCutoff : public ::testing::TestWithParam<CutoffCase>
{
};

TEST_P(PresetConsistencyCutoff, MovesOneStepOutOfTheInaudibleRange)
{
    Prog p;
    for (int k = 0; k < 4; ++k)
    {
        p.set_type(k, GetParam()._type);
        p.set_cutoff(k, GetParam()._hz);
    }
    p.check();
    // One step of the stored float is about 7e-7 of the frequency.
    const double tol = GetParam()._expected * 1e-6;
    for (int k = 0; k < 4; ++k) { EXPECT_NEAR(p.cutoff(k), GetParam()._expected, tol) << k; }
    EXPECT_EQ(p._slot[band_id(PC::ID_FILT_TYPE, 3)], FiltType::conv_d_to_n(GetParam()._type));
}

// One step is taken, even where it falls short of the limit: 40 Hz becomes 80, not 100 or 160.
// Above 8000 Hz the high-pass and band-pass types tested lose 2000 Hz, comb and ring modulator
// 4000; below 100 Hz the low-pass types and type 26 are doubled. Each group is corrected at one
// end only, so a low-pass at 9500 Hz or a band-pass at 40 Hz stays.
INSTANTIATE_TEST_SUITE_P(
    Table, PresetConsistencyCutoff,
    ::testing::Values(
        CutoffCase{"HighPassHigh", 7, 9500, 7500}, CutoffCase{"BandPassHigh", 19, 9500, 7500},
        CutoffCase{"BandPassAt8000", 12, 8000, 8000}, CutoffCase{"BandPassLow", 12, 40, 40},
        CutoffCase{"CombHigh", 27, 9500, 5500}, CutoffCase{"RingModHigh", 29, 12000, 8000},
        CutoffCase{"RingModAt8000", 29, 8000, 8000}, CutoffCase{"LowPassLow", 0, 40, 80},
        CutoffCase{"LowPass6Low", 6, 40, 80}, CutoffCase{"MoogLow", 26, 40, 80},
        CutoffCase{"LowPassAt100", 3, 100, 100}, CutoffCase{"LowPassHigh", 3, 9500, 9500},
        CutoffCase{"PeakHigh", 20, 9500, 9500}, CutoffCase{"NotchLow", 25, 40, 40}),
    [](const auto& info) { return std::string(info.param._name); });

// The limits themselves: no stored cutoff reads back as exactly 8000 or 100 Hz (8000 reads back
// as 7999.9992), so the step is checked on the value read, at the limit and one double past it.
TEST(PresetConsistency, CutoffLimitsAreKeptAndOneStepPastThemMoves)
{
    // The next double past the limit is the smallest value that must move, which pins the
    // comparison as strict.
    const double above_8000 = std::nextafter(8000.0, 1e9);
    const double below_100  = std::nextafter(100.0, 0.0);
    const struct
    {
        int    type;
        double hz;
        double expected;
    } cases[] = {
        {12, 8000, 8000},
        {12, above_8000, above_8000 - 2000},
        {7, 8000, 8000},
        {19, above_8000, above_8000 - 2000},
        {27, 8000, 8000},
        {29, above_8000, above_8000 - 4000},
        {0, 100, 100},
        {0, below_100, below_100 * 2},
        {26, 100, 100},
        {6, below_100, below_100 * 2},
        {20, above_8000, above_8000},
        {25, below_100, below_100},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(PC::step_cutoff(c.type, c.hz), c.expected) << c.type << " " << c.hz;
    }
}

// Cutoffs stored just inside the limits are written back bit for bit.
TEST(PresetConsistency, CutoffsInsideTheLimitsKeepTheirStoredValues)
{
    Prog p;
    p.set_type(0, 12);
    p.set_cutoff(0, 8000);
    p.set_type(1, 0);
    p.set_cutoff(1, 100);
    const Prog before = p;
    p.check();
    // Compared without tolerance, because a conversion to Hz and back that shifted the last bit
    // could let a value creep from one repair to the next.
    EXPECT_EQ(p._slot[band_id(PC::ID_FILT_CUTOFF, 0)],
              before._slot[band_id(PC::ID_FILT_CUTOFF, 0)]);
    EXPECT_EQ(p._slot[band_id(PC::ID_FILT_CUTOFF, 1)],
              before._slot[band_id(PC::ID_FILT_CUTOFF, 1)]);
}

// --- What is written --------------------------------------------------------------------------

TEST(PresetConsistency, WritesOnlyItsOwnParametersAndReadsFlagsAndMode)
{
    // The ids the repair may write. The play mode and the three serial flags are left out on
    // purpose: they steer the result but must come back unchanged.
    std::set<int> written = {PC::ID_SUB_GAIN,   PC::ID_SPREAD,        PC::ID_BALANCE,
                             PC::ID_NOISE_GAIN, PC::ID_NOISE_BALANCE, PC::ID_VCA,
                             PC::ID_MASTER_VOL};
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c) { written.insert(mix_id(r, c)); }
    }
    for (int k = 0; k < 4; ++k)
    {
        for (int base : {PC::ID_FILT_TYPE, PC::ID_FILT_CUTOFF, PC::ID_FILT_FATNESS, PC::ID_DIST_LVL,
                         PC::ID_DIST_DENSITY, PC::ID_BAND_GAIN})
        {
            written.insert(band_id(base, k));
        }
    }
    Prog p = unity_inputs();
    // In-between values, so that a mode or flag written back as a whole step, say 0.7 as 1, would
    // be noticed.
    p.set(PC::ID_POLY_MODE, 0.3f);
    p.set(PC::ID_SERIAL_12, 0.7f);
    p.set(PC::ID_SERIAL_34, 0.2f);
    p.set(PC::ID_SERIAL_GLOBAL, 0.9f);
    p.set(band_id(PC::ID_FILT_TYPE, 1), 0.5f);  // rewritten as its type, 15 / 29
    const Prog before = p;
    p.check();
    int nbr_changed = 0;
    for (int i = 0; i < PC::NBR_PARAM; ++i)
    {
        if (written.count(i) == 0) { EXPECT_EQ(p._slot[i], before._slot[i]) << i; }
        else { nbr_changed += (p._slot[i] != before._slot[i]) ? 1 : 0; }
    }
    // Without this the loop would also pass for a repair that does nothing.
    EXPECT_GT(nbr_changed, 0);
    EXPECT_EQ(p._slot[band_id(PC::ID_FILT_TYPE, 1)], FiltType::conv_d_to_n(15));
    // Values it only rewrites come back as they were read.
    for (int id : {PC::ID_SPREAD, PC::ID_BALANCE, PC::ID_NOISE_BALANCE,
                   band_id(PC::ID_FILT_FATNESS, 2), band_id(PC::ID_BAND_GAIN, 3)})
    {
        EXPECT_NEAR(p._slot[id], before._slot[id], 1e-6) << id;
    }
}

TEST(PresetConsistency, ShortProgramIsLeftAlone)
{
    mppi::ProgramSlot slot;
    // Too few values for the repair, so nothing at all may change, not even at the ids that would
    // fit.
    slot.set_nbr_param(1000);
    for (int i = 0; i < 1000; ++i) { slot[i] = 0.5f; }
    const mppi::ProgramSlot before = slot;
    PC                      pc;
    pc.check_preset(slot);
    // Checked first, and fatally, since the loop below indexes up to this size.
    ASSERT_EQ(slot.get_nbr_param(), 1000);
    for (int i = 0; i < 1000; ++i) { EXPECT_EQ(slot[i], before[i]) << i; }
}

// A value that is not a number (a live parameter the host set so) stays where it is: the
// repair does not spread it to the VCA, the matrix or the master volume.
TEST(PresetConsistency, NotANumberSpreadsToNoOtherValue)
{
    const int ids[] = {PC::ID_SUB_GAIN,
                       PC::ID_SPREAD,
                       PC::ID_BALANCE,
                       PC::ID_NOISE_GAIN,
                       PC::ID_NOISE_BALANCE,
                       PC::ID_VCA,
                       mix_id(1, 2),
                       band_id(PC::ID_FILT_TYPE, 0),
                       band_id(PC::ID_FILT_CUTOFF, 1),
                       band_id(PC::ID_DIST_LVL, 2),
                       band_id(PC::ID_DIST_DENSITY, 3),
                       band_id(PC::ID_BAND_GAIN, 0),
                       PC::ID_MASTER_VOL};
    for (const int bad : ids)
    {
        for (const float bad_val : {std::nanf(""), INFINITY, -INFINITY})
        {
            Prog p = unity_inputs();
            p.set(band_id(PC::ID_FILT_TYPE, 0), 3 / 29.f);  // low-pass: its cutoff repair runs
            p.set_cutoff(0, 40);
            // Set last: the filter type of band 0 is among the ids, and the low-pass setting above
            // would otherwise overwrite the bad value.
            p.set(bad, bad_val);
            p.check();
            for (int i = 0; i < PC::NBR_PARAM; ++i)
            {
                if (i != bad) { ASSERT_TRUE(std::isfinite(p._slot[i])) << bad << " to " << i; }
            }
        }
    }
}

TEST(PresetConsistency, RepeatedChecksAllocateNothingAndKeepNoState)
{
    PC   pc;
    Prog loud = unity_inputs();
    loud.set(PC::ID_SERIAL_GLOBAL, 1.f);
    Prog first = unity_inputs();
    Prog again = unity_inputs();
    // Runs before the guard exists, so anything allocated only on a first call is not counted; the
    // programs are built ahead for the same reason.
    pc.check_preset(first._slot);
    {
        tvx::test::AllocGuard guard;
        // This program leads to a different estimate, 2 + 2 * sqrt(3) against 4, so anything
        // remembered from it would show in the next result.
        pc.check_preset(loud._slot);
        pc.check_preset(again._slot);
        EXPECT_EQ(guard.get_count(), 0u);
    }
    for (int i = 0; i < PC::NBR_PARAM; ++i) { ASSERT_EQ(again._slot[i], first._slot[i]) << i; }
}

TEST(PresetConsistency, UnusedGainHooksReturnTheirFirstValue)
{
    const PC          pc;
    mppi::ProgramSlot slot;
    // The first value comes back exactly, although the second one is larger.
    EXPECT_EQ(pc.get_max_gain_mul(slot, 3, 0.7, 2.0), 0.7);
    EXPECT_EQ(pc.get_max_gain_add(slot, 3, -1.5, 2.0), -1.5);
}

}  // namespace
