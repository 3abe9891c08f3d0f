/*
 * Checks how a type number selects a filter: the breed, the shape and the number of stages behind
 * it, and what happens to stored values and filter memory when the type changes. The table
 * type_rows holds the expected answers for types 0 to 29 and feeds the parameterised tests, which
 * build a fresh module per case. The remaining tests cover numbers outside the table, defaults,
 * labels, empty blocks and the comb's delay line. Where sound matters, blocks go through
 * run_blocks, and two modules or the input serve as the reference.
 */
#include "zd_lib/filter/FilterModule.h"

#include "FilterProbe.h"
#include "dsp/TestSignal.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using zd_lib::FilterModule;
using B = zd_lib::FilterModule::FilterBreed;

struct TypeRow
{
    // The name becomes the suffix of a gtest case, so it must be unique and made of letters,
    // digits or underscores, without the spaces and signs of a display name such as "Comb +".
    const char* name;  // test name, from the type's display name
    int         type;
    B           breed;
    // For the comb breed this holds the polarity rather than a shape: 0 for CombPlus, 1 for
    // CombMinus.
    int         shape;
    int         stages;  // as the table holds it
    int         run;     // sections the breed runs after its update (0: no sections)
};

// Plain int copies of the shape enumerators, so that they share one column with the comb
// polarities and compare with the int results of the casts below.
constexpr int LP    = zd_lib::FilterShape_LP;
constexpr int HP    = zd_lib::FilterShape_HP;
constexpr int PEAK  = zd_lib::FilterShape_PEAK;
constexpr int BP    = zd_lib::FilterShape_BP;
constexpr int NOTCH = zd_lib::FilterShape_NOTCH;

// Rows follow the type number, 0 to 29. The stage count cannot be worked out from the slope in the
// name: BpSvf12 and BpSvf18 both expect 2, while BpStd18 expects 3.
const TypeRow type_rows[] = {
    {"LpSvf12", 0, B::FilterBreed_SVF, LP, 1, 1},
    {"LpSvf24", 1, B::FilterBreed_SVF, LP, 2, 2},
    {"LpSvf36", 2, B::FilterBreed_SVF, LP, 3, 3},
    {"LpStd6", 3, B::FilterBreed_SHELF, LP, 0, 0},
    {"LpStd12", 4, B::FilterBreed_BIQUAD, LP, 1, 1},
    {"LpStd24", 5, B::FilterBreed_BIQUAD, LP, 2, 2},
    {"LpStd36", 6, B::FilterBreed_BIQUAD, LP, 3, 3},
    {"HpSvf12", 7, B::FilterBreed_SVF, HP, 1, 1},
    {"HpSvf24", 8, B::FilterBreed_SVF, HP, 2, 2},
    {"HpSvf36", 9, B::FilterBreed_SVF, HP, 3, 3},
    {"HpStd6", 10, B::FilterBreed_SHELF, HP, 0, 0},
    {"HpStd12", 11, B::FilterBreed_BIQUAD, HP, 1, 1},
    {"HpStd24", 12, B::FilterBreed_BIQUAD, HP, 2, 2},
    {"HpStd36", 13, B::FilterBreed_BIQUAD, HP, 3, 3},
    {"BpSvf6", 14, B::FilterBreed_SVF, BP, 1, 1},
    {"BpSvf12", 15, B::FilterBreed_SVF, BP, 2, 2},
    {"BpSvf18", 16, B::FilterBreed_SVF, BP, 2, 2},
    {"BpStd6", 17, B::FilterBreed_BIQUAD, BP, 1, 1},
    {"BpStd12", 18, B::FilterBreed_BIQUAD, BP, 2, 2},
    {"BpStd18", 19, B::FilterBreed_BIQUAD, BP, 3, 3},
    {"PeakSvf2p", 20, B::FilterBreed_SVF, PEAK, 1, 1},
    {"PeakSvf4p", 21, B::FilterBreed_SVF, PEAK, 2, 2},
    {"PeakStd2p", 22, B::FilterBreed_BIQUAD, PEAK, 1, 1},
    {"PeakStd4p", 23, B::FilterBreed_BIQUAD, PEAK, 2, 2},
    {"NotchSvf", 24, B::FilterBreed_SVF, NOTCH, 1, 1},
    {"NotchStd", 25, B::FilterBreed_BIQUAD, NOTCH, 1, 1},
    {"LpMoog", 26, B::FilterBreed_MOOG, LP, 0, 0},
    {"CombPlus", 27, B::FilterBreed_COMB, 0, 0, 0},
    {"CombMinus", 28, B::FilterBreed_COMB, 1, 0, 0},
    {"RingMod", 29, B::FilterBreed_RING_MOD, LP, 0, 0},
};

// Sections run by the active breed, or 0 for the breeds without a stage count.
int running_sections(FilterModule& m)
{
    // The breed takes its stage count in its update, so the count is read only after this call.
    m.update_filter();
    auto& br = m.use_breed();
    if (auto* b = dynamic_cast<zd_lib::FilterBreedBiquad*>(&br)) { return b->get_nbr_stages(); }
    if (auto* s = dynamic_cast<zd_lib::FilterBreedSvf*>(&br)) { return s->get_nbr_stages(); }
    return 0;
}

// Carries no state of its own; each test makes its own module, so a case cannot inherit a type or
// filter memory from the one before.
class FilterModuleTypes : public ::testing::TestWithParam<TypeRow>
{
};

// Asks the table first, without changing the module, then sets the type and asks the live breed
// the same questions. A mismatch in only the second half points at set_type or the update rather
// than at the table.
TEST_P(FilterModuleTypes, TableGivesBreedShapeAndStages)
{
    const TypeRow& r = GetParam();
    FilterModule   m;
    EXPECT_EQ(m.get_filter_breed_from_filter_type(r.type), r.breed);
    EXPECT_EQ(FilterModule::get_filter_shape(r.type), r.shape);
    EXPECT_EQ(FilterModule::get_filter_cascade(r.type), r.stages);

    m.set_type(r.type);
    EXPECT_EQ(m.get_type(), r.type);
    EXPECT_EQ(m.get_breed(), r.breed);
    EXPECT_EQ(running_sections(m), r.run);
    if (r.breed == B::FilterBreed_COMB)
    {
        // Compares addresses, not values: the active breed must be the very comb object the module
        // hands out through use_comb, seen as its interface.
        EXPECT_EQ(&m.use_breed(), static_cast<const zd_lib::FilterBreedInterface*>(&m.use_comb()));
        EXPECT_EQ(int(m.use_comb().get_polarity()), r.shape);
    }
    // dynamic_cast gives null for the other breeds, so at most one of these blocks applies to a
    // row. The moog and ring modulator rows have their shape checked through the table alone.
    if (auto* b = dynamic_cast<const zd_lib::FilterBreedBiquad*>(&m.use_breed()))
    {
        EXPECT_EQ(int(b->get_shape()), r.shape);
    }
    if (auto* s = dynamic_cast<const zd_lib::FilterBreedSvf*>(&m.use_breed()))
    {
        EXPECT_EQ(int(s->get_shape()), r.shape);
    }
    if (auto* s = dynamic_cast<const zd_lib::FilterBreedShelf*>(&m.use_breed()))
    {
        EXPECT_EQ(int(s->get_shape()), r.shape);
    }
}

// The module's stored values reach whatever breed the type brings in.
TEST_P(FilterModuleTypes, NewBreedTakesTheStoredValues)
{
    const TypeRow& r = GetParam();
    FilterModule   m;
    m.set_sample_freq(48000.f);
    m.set_freq(500.f);
    m.set_reso(0.5f);
    m.set_fatness(0.25f);
    // Goes through a different type first, so that the next call is a real change. Without it, row
    // 4 would merely set the type a new module already has. Row 0 takes the detour through 1, the
    // others through 0.
    m.set_type(r.type == 0 ? 1 : 0);
    m.set_type(r.type);
    const auto& br = m.use_breed();
    if (auto* ring = dynamic_cast<const zd_lib::FilterBreedRingMod*>(&br))
    {
        EXPECT_EQ(ring->use_carrier().get_sample_freq(), 48000.f);
        EXPECT_EQ(ring->use_carrier().get_freq(), 500.f);
    }
    if (auto* moog = dynamic_cast<const zd_lib::FilterBreedMoog*>(&br))
    {
        EXPECT_EQ(moog->use_ladder()._sample_freq, 48000.f);
        EXPECT_EQ(moog->use_ladder()._freq, 500.f);
        // The moog breed does not use the resonance as stored: 0.5 must arrive as 0.75. The
        // fatness reaches the ladder unscaled as its gain compensation.
        EXPECT_FLOAT_EQ(moog->get_mapped_reso(), 0.75f);
        EXPECT_EQ(moog->use_ladder()._gain_comp, 0.25f);
    }
    if (r.breed == B::FilterBreed_COMB)
    {
        // Comb, biquad and state-variable breeds are read after an update; the ring modulator,
        // moog and shelf blocks expect the values to be there straight after set_type.
        m.update_filter();
        EXPECT_EQ(m.use_comb().use_comb()._sample_freq, 48000.f);
        // For the same 500 Hz setting, CombMinus must tune its line to twice the frequency, 1000
        // Hz, while CombPlus keeps 500.
        EXPECT_EQ(m.use_comb().get_comb_freq(), r.shape == 0 ? 500.f : 1000.f);
    }
    if (auto* s = dynamic_cast<const zd_lib::FilterBreedShelf*>(&br))
    {
        EXPECT_EQ(s->use_shelf()._sample_freq, 48000.f);
        EXPECT_EQ(s->use_shelf()._f0, 500.f);
        // The shelf has no use for a fatness as such; the stored 0.25 becomes its level.
        EXPECT_EQ(s->use_shelf()._level, 0.25f);
    }
    if (auto* b = dynamic_cast<const zd_lib::FilterBreedBiquad*>(&br))
    {
        m.update_filter();
        // Index 0 is valid for each biquad and state-variable row, since none of them has fewer
        // than one stage.
        EXPECT_EQ(b->use_stage(0)._sample_freq, 48000.f);
        EXPECT_EQ(b->use_stage(0)._f0, 500.f);
    }
    if (auto* s = dynamic_cast<const zd_lib::FilterBreedSvf*>(&br))
    {
        m.update_filter();
        EXPECT_EQ(s->use_section(0)._sample_freq, 48000.f);
        EXPECT_EQ(s->use_section(0)._freq, 500.f);
        // The notch takes a reduced resonance, 0.375 for a stored 0.5; the other state-variable
        // shapes take it unchanged.
        EXPECT_EQ(s->use_section(0)._reso, r.shape == NOTCH ? 0.375f : 0.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(AllTypes, FilterModuleTypes, ::testing::ValuesIn(type_rows),
                         [](const auto& info) { return std::string(info.param.name); });

// Tries the first number past the end, 30, and the one before the start, -1.
TEST(FilterModule, NumbersOutsideTheTableHaveNoBreed)
{
    FilterModule m;
    EXPECT_EQ(m.get_filter_breed_from_filter_type(30), B::FilterBreed_NONE);
    EXPECT_EQ(m.get_filter_breed_from_filter_type(-1), B::FilterBreed_NONE);
    m.set_type(30);  // ignored: the module keeps its type
    EXPECT_EQ(m.get_type(), 4);
    EXPECT_EQ(m.get_breed(), B::FilterBreed_BIQUAD);
}

// Other tests lean on these defaults: type 4 as the starting point, and fatness 1 for the shelf
// types.
TEST(FilterModule, ConstructionDefaults)
{
    FilterModule m;
    EXPECT_EQ(m.get_type(), 4);
    EXPECT_EQ(m.get_breed(), B::FilterBreed_BIQUAD);
    EXPECT_EQ(m.get_sample_freq(), 44100.f);
    EXPECT_EQ(m.get_freq(), 2000.f);
    EXPECT_EQ(m.get_reso(), 0.f);
    EXPECT_EQ(m.get_fatness(), 1.f);
}

// Setting the type it has keeps the breed object, its memory and its pending state.
TEST(FilterModule, SameTypeKeepsTheBreedAndItsMemory)
{
    FilterModule m;
    m.set_type(6);
    std::vector<float> a = tvx::test::make_noise(256, 3);
    // run_blocks works on its own copy, so b is still the same noise and serves as the second
    // stretch of input.
    std::vector<float> b = a;
    FilterModule       ref;
    ref.set_type(6);
    tvx::test::run_blocks(m, a);
    tvx::test::run_blocks(ref, a);
    const auto* before = &m.use_breed();
    m.set_type(6);
    EXPECT_EQ(&m.use_breed(), before);
    EXPECT_FALSE(m.use_breed().is_update_needed());
    // ref never had its type set again. Both modules have processed the same first stretch, so the
    // second outputs match exactly only if set_type(6) left the filter memory alone.
    EXPECT_EQ(tvx::test::run_blocks(m, b), tvx::test::run_blocks(ref, b));
}

// Expected label of the auxiliary control, and whether the breed uses the resonance and the
// auxiliary value at all.
struct LabelRow
{
    const char* name;
    int         type;
    const char* label;
    bool        reso;
    bool        aux;
};

class FilterModuleLabels : public ::testing::TestWithParam<LabelRow>
{
};

TEST_P(FilterModuleLabels, BreedAnswers)
{
    const LabelRow& r = GetParam();
    FilterModule    m;
    m.set_type(r.type);
    char txt[32];
    m.get_aux_label(txt, sizeof(txt));
    EXPECT_STREQ(txt, r.label);
    EXPECT_EQ(m.use_breed().is_using_reso(), r.reso);
    EXPECT_EQ(m.use_breed().is_using_aux(), r.aux);
    // The shortest label has five characters, so a buffer of four cuts each one. The length must
    // then be 3, with the terminator in the last place.
    char small[4];
    m.get_aux_label(small, sizeof(small));
    EXPECT_EQ(std::strlen(small), 3u);
}

// The two notch rows stand apart from their breeds' other rows because there the auxiliary value
// goes unused, although the label stays "Fatness".
INSTANTIATE_TEST_SUITE_P(Breeds, FilterModuleLabels,
                         ::testing::Values(LabelRow{"Biquad", 4, "Fatness", true, true},
                                           LabelRow{"BiquadNotch", 25, "Fatness", true, false},
                                           LabelRow{"Shelf", 3, "ShLvl", false, true},
                                           LabelRow{"Svf", 0, "Fatness", true, true},
                                           LabelRow{"SvfNotch", 24, "Fatness", true, false},
                                           LabelRow{"Moog", 26, "Fatness", true, true},
                                           LabelRow{"Comb", 27, "Fatness", true, true},
                                           LabelRow{"RingMod", 29, "Color", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// At the default fatness 1 the 6 dB types are a wire.
TEST(FilterModule, ShelfTypesPassTheSignalAtLevelOne)
{
    for (int type : {3, 10})
    {
        FilterModule m;
        m.set_type(type);
        m.set_freq(1000.f);
        const std::vector<float> x = tvx::test::make_noise(512, 5);
        const std::vector<float> y = tvx::test::run_blocks(m, x);
        for (size_t i = 0; i < x.size(); ++i)
        {
            ASSERT_NEAR(y[i], x[i], 1e-6f) << type << " " << i;
        }
    }
}

TEST(FilterModule, EmptyBlockDoesNothing)
{
    FilterModule m;
    // The type change leaves an update pending. A block of length 0 must neither write the buffer
    // nor consume that pending update.
    m.set_type(27);
    float buf[1] = {0.5f};
    m.process_block(buf, buf, 0);
    EXPECT_EQ(buf[0], 0.5f);
    EXPECT_TRUE(m.use_breed().is_update_needed());
}

// Leaving the comb and coming back allocates nothing, finds the line silent and fades in.
TEST(FilterModule, CombComesBackSilentWithoutAllocating)
{
    FilterModule m;
    m.set_freq(300.f);
    m.set_reso(0.9f);
    m.set_type(27);
    // One period of 300 Hz at the default 44100 Hz is 147 samples, so the impulse has nearly 14
    // periods to travel round the line.
    std::vector<float> x(2048, 0.f);
    x[0] = 1.f;
    tvx::test::run_blocks(m, x);  // the line now rings
    const float* line_before = m.use_comb().use_comb()._dly._buf.data();

    // Allocated before the guard starts, so that the count covers the module's work and not the
    // test's own buffer.
    std::vector<float> buf(64, 1.f);
    {
        tvx::test::AllocGuard guard;
        m.set_type(4);
        m.process_block(buf.data(), buf.data(), 64);
        m.set_type(27);
        EXPECT_EQ(guard.get_count(), 0u);
    }
    EXPECT_EQ(m.use_comb().use_comb()._dly._buf.data(), line_before);
    // Checked before the next block is processed, while anything left from the impulse would still
    // be in the line.
    for (float v : m.use_comb().use_comb()._dly._buf) { ASSERT_EQ(v, 0.f); }

    std::vector<float> ones(64, 1.f);
    m.process_block(ones.data(), ones.data(), 64);
    EXPECT_EQ(ones[0], 0.f);  // gain ramp starts at 0
    EXPECT_GT(ones[63], 0.5f);
}

TEST(FilterModule, RateChangeSizesTheInactiveComb)
{
    // The module is on its default biquad here. The comb must still follow the new rate, because a
    // later switch to it must find its line already large enough and allocate nothing.
    FilterModule m;
    m.set_sample_freq(96000.f);
    EXPECT_EQ(m.use_comb().use_comb()._sample_freq, 96000.f);
    const float*          line = m.use_comb().use_comb()._dly._buf.data();
    tvx::test::AllocGuard guard;
    m.set_type(28);
    EXPECT_EQ(guard.get_count(), 0u);
    EXPECT_EQ(m.use_comb().use_comb()._dly._buf.data(), line);
}

}  // namespace
