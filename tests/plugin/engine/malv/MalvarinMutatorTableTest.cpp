/*
 * Checks a table that assigns a mutator object to each of 1216 parameters. The fixture rebuilds
 * the table in the DSP object's order, and tests look entries up by id to compare identity, class,
 * weight, probability and bounds. Parameters share mutators, and a mutator's random state moves on
 * with its use, so results depend on the order of calls; each fixture test therefore starts from a
 * new table. Behaviour is checked statistically over many mutations, exactly against listed first
 * values, and for allocations over a whole program.
 */
#include "engine/malv/MalvarinMutatorTable.h"

#include "engine/malv/ParamMutatorDelayTime.h"
#include "engine/malv/ParamMutatorP2.h"
#include "engine/malv/ParamMutatorTranspCoarse.h"

#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "mppi/param/ParamMutatorDefault.h"

#include "../DspRig.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using tvx::test::DspRig;
using Table = MalvarinMutatorTable;

// A table built as the DSP object builds its own: the constructor's defaults, the assignments
// the modulated parameters made while the DSP object registered them (taken from the object's
// own table), then init_mutator over the object's registry of 1216 parameters.
class MutatorTableFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(_rig._init_ret, 0);
        ZDMalvarinDsp& dsp = _rig.dsp();
        ASSERT_EQ(dsp.get_nbr_param(), Table::NBR_PARAM);
        const auto& shared = dsp.use_shared_mutators();
        const auto& list   = dsp.use_param_mutator_list();
        for (int id = 0; id < Table::NBR_PARAM; ++id)
        {
            // The object's own table shows by pointer which shared mutator a parameter was given.
            // The pointers are only compared: _table has shared mutators of its own, so the
            // matching setup call is made instead.
            const mppi::ParamMutatorInterface* ptr = list.get_mutator_ptr(id);
            if (ptr == shared._lfo_per.get()) { _table.setup_mutator_default_lfo_per(id); }
            else if (ptr == shared._lfo_amp.get()) { _table.setup_mutator_default_lfo_amp(id); }
            else if (ptr == shared._adsr_amp.get()) { _table.setup_mutator_default_adsr_amp(id); }
            else if (ptr == shared._adsr_time.get()) { _table.setup_mutator_default_adsr_time(id); }
        }
        // Must leave the assignments made in the loop in place;
        // ModulatedParametersKeepTheSharedMutators checks that it does.
        _table.init_mutator(dsp);
    }

    mppi::ParamMutatorInterface* entry(int id)
    {
        return _table.use_preset_mutator().get_mutator_ptr(id);
    }
    // Null when the entry's class is not the default mutator or derived from it.
    mppi::ParamMutatorDefault* def(int id)
    {
        return dynamic_cast<mppi::ParamMutatorDefault*>(entry(id));
    }

    DspRig _rig;
    Table  _table;
};

// --- Configured rows --------------------------------------------------------------------------

struct RowCase
{
    const char*      _name;
    std::vector<int> _ids;  // one object for all
    // Divides the random offset, so a larger weight means smaller changes: in the golden values,
    // the same draw moves a source of 0.5 by 0.0345 at weight 2 and by 0.0230 at weight 3.
    float            _weight;
    // Chance that a call changes the value at amount 1.
    float            _proba;
    // Normalised and given to six decimals, which is why the comparison allows 5e-7.
    double           _min;
    double           _max;
};

class MalvarinMutatorTableRows : public MutatorTableFixture,
                                 public ::testing::WithParamInterface<RowCase>
{
};

TEST_P(MalvarinMutatorTableRows, EntriesShareOneConfiguredDefaultMutator)
{
    const RowCase&             c         = GetParam();
    mppi::ParamMutatorDefault* first_ptr = def(c._ids.front());
    // Stops the test on a wrong class before the pointer is used.
    ASSERT_NE(first_ptr, nullptr);
    // Compares identity, not settings: the parameters of a row also share one random sequence.
    for (int id : c._ids) { EXPECT_EQ(entry(id), first_ptr) << id; }
    EXPECT_FLOAT_EQ(first_ptr->get_weight(), c._weight);
    EXPECT_FLOAT_EQ(first_ptr->get_mutation_probability(), c._proba);
    EXPECT_NEAR(first_ptr->get_min(), c._min, 5e-7);
    EXPECT_NEAR(first_ptr->get_max(), c._max, 5e-7);
}

// (406, 14, 16) gives 406, 420 and so on up to 616.
std::vector<int> step_ids(int first, int step, int nbr)
{
    std::vector<int> ids;
    for (int i = 0; i < nbr; ++i) { ids.push_back(first + step * i); }
    return ids;
}

// A row with several ids expects one object behind all of them. The ConstructorDefault ids come
// from different places of the layout and keep weight 2, probability 0.7 and the full range 0 to
// 1.
INSTANTIATE_TEST_SUITE_P(
    Table, MalvarinMutatorTableRows,
    ::testing::Values(RowCase{"MasterVolume", {630}, 3, 0.4f, 0.471519, 0.767588},
                      RowCase{"MixGains", step_ids(406, 14, 16), 1, 1.0f, 0, 0.501187},
                      RowCase{"Vca", {390}, 4, 0.2f, 0, 0.752101},
                      RowCase{"SubGain", {277}, 3, 0.7f, 0, 0.752101},
                      RowCase{"NoiseGain", {319}, 2, 0.7f, 0, 0.752101},
                      RowCase{"BandGains", {765, 906, 1047, 1188}, 3, 0.4f, 0, 0.667964},
                      RowCase{"FineTranspositions", {15, 131, 43, 159, 305}, 2, 0.7f, 0.4, 0.6},
                      RowCase{"VoiceCutoff", {234}, 3, 0.7f, 0.232193, 0.896578},
                      RowCase{"BandCutoffs", {667, 808, 949, 1090}, 3, 0.7f, 0.132193, 0.922882},
                      // The constructor's default: tempo, a sustain level, a velocity sensitivity,
                      // the voice filter resonance.
                      RowCase{"ConstructorDefault", {0, 401, 403, 248}, 2, 0.7f, 0, 1}),
    [](const auto& info) { return std::string(info.param._name); });

TEST_F(MutatorTableFixture, BoundsAreTheCurvesValuesInDoublePrecision)
{
    // The reference is worked out in double and rounded once to float, so the comparison can be
    // exact. log(1 + 0.025 * 999) / log(1000) is 0.471519, the rounded bound in the row table.
    EXPECT_EQ(def(630)->get_min(), float(std::log(1 + 0.025 * 999) / std::log(1000.0)));
    EXPECT_EQ(def(630)->get_max(), float(std::log(1 + 0.2 * 999) / std::log(1000.0)));
    // 10 to the power -0.3 is 0.501187, which is -6 dB as an amplitude ratio.
    EXPECT_EQ(def(406)->get_max(), float(std::pow(10.0, -0.3)));
    EXPECT_EQ(def(390)->get_max(), float(std::log(1 + 0.25 * 255) / std::log(256.0)));
    EXPECT_EQ(def(765)->get_max(), float(std::log(1 + 0.1 * 999) / std::log(1000.0)));
    // Dividing by log(1024) gives a tenth of the base-2 logarithm, so the range 0 to 1 spans ten
    // octaves: log2(5) / 10 = 0.232193.
    EXPECT_EQ(def(234)->get_min(), float(std::log(5.0) / std::log(1024.0)));
    EXPECT_EQ(def(234)->get_max(), float(std::log(500.0) / std::log(1024.0)));
    // The ratio to 20 is taken first: log2(2.5) / 10 = 0.132193.
    EXPECT_EQ(def(667)->get_min(), float(std::log(50 / 20.0) / std::log(1024.0)));
    EXPECT_EQ(def(667)->get_max(), float(std::log(12000 / 20.0) / std::log(1024.0)));
}

// --- Kinds and sharing ------------------------------------------------------------------------

TEST_F(MutatorTableFixture, ProductMutatorsServeTheirRows)
{
    struct KindRow
    {
        std::vector<int> _ids;
        // Each row expects another class and so brings its own cast; lambdas without captures
        // convert to this plain function pointer.
        bool (*_is_kind)(mppi::ParamMutatorInterface*);
    };
    const KindRow rows[] = {
        {{1, 117, 29, 145, 291},
         [](mppi::ParamMutatorInterface* p)
         { return dynamic_cast<ParamMutatorTranspCoarse*>(p) != nullptr; }},
        {{652, 793, 934, 1075},
         [](mppi::ParamMutatorInterface* p)
         {
             return dynamic_cast<ParamMutatorDelayTime<mppi::TimeUnit::BasicUnitType_BEATS>*>(p) !=
                    nullptr;
         }},
        {{99, 215},
         [](mppi::ParamMutatorInterface* p)
         { return dynamic_cast<ParamMutatorP2Spsl*>(p) != nullptr; }},
        {{85, 201},
         [](mppi::ParamMutatorInterface* p)
         { return dynamic_cast<ParamMutatorP2Pr*>(p) != nullptr; }},
    };
    for (const KindRow& row : rows)
    {
        EXPECT_TRUE(row._is_kind(entry(row._ids.front()))) << row._ids.front();
        // The class is tested once per row; being the same object carries the result over to the
        // other ids.
        for (int id : row._ids) { EXPECT_EQ(entry(id), entry(row._ids.front())) << id; }
    }
}

TEST_F(MutatorTableFixture, ModulatedParametersKeepTheSharedMutators)
{
    const auto&                  shared  = _table.use_shared_mutators();
    // 409 is 406 + 3, the stepped parameter of the first block, and serves as the reference for
    // the integer mutator.
    mppi::ParamMutatorInterface* int_ptr = entry(409);
    ASSERT_NE(dynamic_cast<mppi::ParamMutatorDefaultInt*>(int_ptr), nullptr);
    for (int j = 0; j < 16; ++j)
    {
        // First index of block j; the blocks are 14 apart, so b runs from 406 to 616.
        const int b = 406 + 14 * j;
        EXPECT_EQ(entry(b), entry(406)) << b;
        EXPECT_EQ(entry(b + 1), shared._lfo_per.get()) << b;
        EXPECT_EQ(entry(b + 2), shared._lfo_amp.get()) << b;
        EXPECT_EQ(entry(b + 3), int_ptr) << b;
        EXPECT_EQ(entry(b + 7), shared._adsr_amp.get()) << b;
        // Offset 11 is not among the times: in the block at 390 it is 401, the sustain level,
        // which the row table lists under the constructor's default.
        for (int k : {8, 9, 10, 12}) { EXPECT_EQ(entry(b + k), shared._adsr_time.get()) << b + k; }
    }
    // The four are distinct objects of their kinds.
    EXPECT_NE(shared._lfo_per.get(), shared._lfo_amp.get());
    EXPECT_NE(shared._adsr_amp.get(), shared._adsr_time.get());
}

TEST_F(MutatorTableFixture, EveryStepAndOnlyStepsTakeTheIntegerMutator)
{
    mppi::ParamMutatorInterface* int_ptr = entry(409);
    int                          nbr     = 0;
    for (int id = 0; id < Table::NBR_PARAM; ++id)
    {
        const bool stepped = _rig.dsp().get_param_ref(id).get_range_type() == 1;
        // Checks both directions at once: a stepped parameter without the integer mutator fails,
        // and so does any other parameter that has it.
        EXPECT_EQ(entry(id) == int_ptr, stepped) << id;
        nbr += stepped ? 1 : 0;
    }
    // Voice filter type, sub brightness type, band filter types, noise stereo: at least.
    for (int id : {233, 262, 361, 666, 807, 948, 1089}) { EXPECT_EQ(entry(id), int_ptr) << id; }
    EXPECT_GT(nbr, 80);  // one LFO waveform per modulated parameter
}

TEST(MalvarinMutatorTable, AfterConstructionEveryEntryHoldsTheDefault)
{
    Table                              table;
    // Entry 0 is the reference, so the loop demands one single object behind all entries, not just
    // equal ones.
    const mppi::ParamMutatorInterface* def_ptr = table.use_preset_mutator().get_mutator_ptr(0);
    ASSERT_NE(dynamic_cast<const mppi::ParamMutatorDefault*>(def_ptr), nullptr);
    for (int id = 0; id < Table::NBR_PARAM; ++id)
    {
        ASSERT_EQ(table.use_preset_mutator().get_mutator_ptr(id), def_ptr) << id;
    }
    table.setup_mutator_default_lfo_per(Table::NBR_PARAM);  // outside: ignored
    table.setup_mutator_default_lfo_per(-1);
    // A setup call takes effect at once, without init_mutator.
    table.setup_mutator_default_lfo_amp(5);
    EXPECT_EQ(table.use_preset_mutator().get_mutator_ptr(5),
              table.use_shared_mutators()._lfo_amp.get());
}

// --- Behaviour --------------------------------------------------------------------------------

struct RangeCase
{
    const char* _name;
    int         _id;
    // Often outside the row's bounds. A mutated value is then brought into the range and so
    // differs from the source, which makes changes easy to count.
    float       _src;
    double      _min;
    double      _max;
    double      _proba;  // of a change at amount 1
};

class MalvarinMutatorTableRanges : public MutatorTableFixture,
                                   public ::testing::WithParamInterface<RangeCase>
{
};

TEST_P(MalvarinMutatorTableRanges, MutationsLandInsideTheRangeAsOftenAsSet)
{
    const RangeCase&             c           = GetParam();
    mppi::ParamMutatorInterface* mut         = entry(c._id);
    // The mutator starts from a fixed seed, so the count below is the same in each run and the
    // statistical check cannot fail by chance now and then.
    constexpr int                nbr         = 4000;
    int                          nbr_changed = 0;
    for (int i = 0; i < nbr; ++i)
    {
        // Each call starts from the same source, so results do not drift with the number of calls.
        const float v = mut->do_mutate(c._src, 1.0f);
        // An unmutated value comes back as it was, possibly out of bounds, so only changed values
        // are held against the range.
        if (v != c._src)
        {
            ++nbr_changed;
            // The bounds are given to six places.
            EXPECT_GE(v, c._min - 1e-6);
            EXPECT_LE(v, c._max + 1e-6);
        }
    }
    // Binomial with n = 4000: 4 standard deviations are at most 0.032.
    EXPECT_NEAR(double(nbr_changed) / nbr, c._proba, 0.032);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MalvarinMutatorTableRanges,
    ::testing::Values(RangeCase{"MasterFromAbove", 630, 0.95f, 0.471519, 0.767588, 0.4},
                      RangeCase{"MixGainAlways", 420, 0.9f, 0, 0.501187, 1.0},
                      RangeCase{"VcaRarely", 390, 0.5f, 0, 0.752101, 0.2},
                      RangeCase{"FineFromBottom", 15, 0.f, 0.4, 0.6, 0.7},
                      RangeCase{"FineFromTop", 305, 1.f, 0.4, 0.6, 0.7},
                      RangeCase{"VoiceCutoffFromTop", 234, 1.f, 0.232193, 0.896578, 0.7},
                      RangeCase{"BandCutoffFromBottom", 949, 0.f, 0.132193, 0.922882, 0.7}),
    [](const auto& info) { return std::string(info.param._name); });

// First mutations of one entry per row, each from a fresh table (every mutator starts at seed
// 1), at amount 1 unless another is given. The configured-default and integer rows were worked
// out apart from the code, from the generator x := (1103515245 x + 12345) mod 2^31 and the
// rules in single precision.
struct GoldenCase
{
    const char*        _name;
    int                _id;
    float              _src;
    // Nine significant digits identify a float exactly, so the test compares without a tolerance.
    std::vector<float> _out;
    // Scales the offset: weight 2 at amount 0.5 moves 0.5 as far as weight 4 at amount 1, so the
    // second values of ConstructorDefaultHalfAmount and Vca are both 0.404325753. A smaller amount
    // also lowers the chance of a change.
    float              _amount = 1.0f;
};

class MalvarinMutatorTableGolden : public MutatorTableFixture,
                                   public ::testing::WithParamInterface<GoldenCase>
{
};

TEST_P(MalvarinMutatorTableGolden, FirstMutationsFromSeedOne)
{
    const GoldenCase&            c   = GetParam();
    mppi::ParamMutatorInterface* mut = entry(c._id);
    for (size_t i = 0; i < c._out.size(); ++i)
    {
        // Always starts from the original source: only the generator's state carries over from one
        // mutation to the next.
        EXPECT_EQ(mut->do_mutate(c._src, c._amount), c._out[i]) << "mutation " << i;
    }
}

// For the default mutators at amount 1, a draw u in 0..1 below the probability means a change, and
// only then a second draw gives the offset (2u - 1) / weight, with the result limited to the
// bounds. NoiseGain: 0.514 is below 0.7, the next draw is 0.17574, and 0.5 + (0.35148 - 1) / 2 =
// 0.17574. Vca has probability 0.2: 0.514 leaves the source alone, 0.17574 now decides for a
// change, and the third draw, 0.30865, gives 0.5 - 0.3827 / 4 = 0.4043.
INSTANTIATE_TEST_SUITE_P(
    Table, MalvarinMutatorTableGolden,
    ::testing::Values(
        GoldenCase{
            "Master",
            630,
            0.6f,
            {0.600000024f, 0.472434342f, 0.600000024f, 0.600000024f, 0.734820843f, 0.596515656f}},
        GoldenCase{"Matrix", 518, 0.3f, {0.f, 0.369067729f, 0.f, 0.f, 0.f, 0.0792942643f}},
        GoldenCase{"Vca", 390, 0.5f, {0.5f, 0.404325753f, 0.5f, 0.5f, 0.601115584f, 0.5f}},
        GoldenCase{"SubGain",
                   277,
                   0.5f,
                   {0.283827543f, 0.523022592f, 0.5f, 0.634820819f, 0.496515632f, 0.222599208f}},
        GoldenCase{"NoiseGain",
                   319,
                   0.5f,
                   {0.175741315f, 0.534533858f, 0.5f, 0.702231169f, 0.494773448f, 0.0838988125f}},
        GoldenCase{
            "BandGain", 906, 0.5f, {0.5f, 0.372434318f, 0.5f, 0.5f, 0.634820819f, 0.496515632f}},
        GoldenCase{"FineTransp",
                   43,
                   0.5f,
                   {0.400000006f, 0.534533858f, 0.5f, 0.600000024f, 0.494773448f, 0.400000006f}},
        GoldenCase{"VoiceCutoff",
                   234,
                   0.5f,
                   {0.283827543f, 0.523022592f, 0.5f, 0.634820819f, 0.496515632f, 0.232192814f}},
        // A source below the row's range stays there when not mutated.
        GoldenCase{"BandCutoffFromBelow",
                   667,
                   0.1f,
                   {0.132192805f, 0.132192805f, 0.100000001f, 0.234820783f, 0.132192805f,
                    0.132192805f, 0.132192805f, 0.422291458f}},
        GoldenCase{"BandCutoffFromAbove",
                   1090,
                   0.95f,
                   {0.733827531f, 0.922881842f, 0.949999988f, 0.922881842f, 0.922881842f,
                    0.672599196f, 0.80148387f, 0.922881842f}},
        GoldenCase{"BandCutoffHalfAmount",
                   808,
                   0.2f,
                   {0.200000003f, 0.136217177f, 0.200000003f, 0.200000003f, 0.267410398f,
                    0.198257819f, 0.132192805f, 0.200000003f},
                   0.5f},
        GoldenCase{"ConstructorDefault",
                   0,
                   0.9f,
                   {0.575741291f, 0.934533834f, 0.899999976f, 1.f, 0.894773424f, 0.483898789f,
                    0.677225769f, 1.f}},
        GoldenCase{"ConstructorDefaultHalfAmount",
                   401,
                   0.5f,
                   {0.5f, 0.404325753f, 0.5f, 0.5f, 0.601115584f, 0.497386724f, 0.291949391f, 0.5f},
                   0.5f},
        // The integer mutator's chance is a cubic of the amount: 0.5 at 1, about 0.307 at 0.75.
        GoldenCase{"Integer",
                   409,
                   0.25f,
                   {0.25f, 0.f, 0.25f, 0.25f, 0.654462337f, 0.239546895f, 0.f, 0.f, 1.f, 0.25f}},
        GoldenCase{"IntegerThreeQuarterAmount",
                   233,
                   0.5f,
                   {0.5f, 0.21297726f, 0.5f, 0.5f, 0.803346753f, 0.492160171f, 0.f, 0.5f,
                    0.302106082f, 0.5f},
                   0.75f}),
    [](const auto& info) { return std::string(info.param._name); });

TEST_F(MutatorTableFixture, MutatingAllParametersAllocatesNothing)
{
    mppi::ProgramSlot src;
    mppi::ProgramSlot dst;
    // Uses the DSP object's real parameter values. Both slots are filled before the guard exists,
    // so only the mutation itself is counted.
    _rig.dsp().get_program_parameters(src);
    dst = src;
    tvx::test::AllocGuard guard;
    _table.use_preset_mutator().do_mutate(dst, src, 1.0f);
    // Source and destination are the same slot here, so mutating in place must not allocate
    // either.
    _table.use_preset_mutator().do_mutate(dst, dst, 0.5f);
    EXPECT_EQ(guard.get_count(), 0u);
    int nbr_changed = 0;
    for (int i = 0; i < Table::NBR_PARAM; ++i) { nbr_changed += (dst[i] != src[i]) ? 1 : 0; }
    // Shows that the calls really changed values; otherwise the count of zero could come from
    // doing no work.
    EXPECT_GT(nbr_changed, 100);
}

}  // namespace
