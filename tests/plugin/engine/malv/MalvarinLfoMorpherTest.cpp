/*
 * Drives two LFO morphers with key and wheel events and checks what they write to the period and
 * depth parameters of a real DSP object. Starting values are set directly on the parameters,
 * play() sends the events to the algorithm, and results are read from the parameters and from the
 * host's record of granted writes. The first morpher needs a held group key plus a ratio key or a
 * wheel move; the second acts on single keys, with the velocity setting the step. The last tests
 * cover allocation and use without a toolkit.
 */
#include "engine/malv/MalvarinLfoMorpher1.h"
#include "engine/malv/MalvarinLfoMorpher2.h"

#include "mppi/malv/MalvToolkit.h"
#include "mppi/param/NormalizedParamInterface.h"

#include "../DspRig.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{

using tvx::test::DspRig;

// Four LFOs of the real parameter layout: depth id = base + 2, period id = base + 1.
constexpr MalvarinLfoData LFO_A{392, 391};  // voice volume
constexpr MalvarinLfoData LFO_B{236, 235};  // voice filter cutoff
constexpr MalvarinLfoData LFO_C{265, 264};  // sub-oscillator brightness
constexpr MalvarinLfoData LFO_D{31, 30};    // slave coarse transposition

// One step of a scripted performance. The key means nothing for WHEEL, and RESET uses neither the
// key nor the value.
struct Event
{
    enum Type
    {
        DOWN,
        UP,
        WHEEL,
        RESET
    };
    Type  _type;
    int   _key = 0;
    float _val = 1;  // velocity or wheel value
};

Event down(int key, float velo = 1) { return {Event::DOWN, key, velo}; }
Event up(int key) { return {Event::UP, key, 1}; }
Event wheel(float val) { return {Event::WHEEL, 0, val}; }
Event reset() { return {Event::RESET, 0, 0}; }

// State given to each LFO before the events. An empty {} in the tables means a period of 1 beat
// and a depth of 0.5.
struct Start
{
    double _period = 1;    // natural, beats
    float  _depth  = 0.5;  // normalised
};

// The real DSP object with its test host, which records every granted set_param.
class LfoMorpherFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, so no test runs on a DSP object that did not
        // initialise.
        ASSERT_EQ(_rig._init_ret, 0);
        ZDMalvarinDsp& dsp = _rig.dsp();
        _toolkit.init(dsp, dsp.use_bank(), *dsp.use_preset_morpher_cmd(), dsp.use_led_mgr_dsp());
    }

    mppi::NormalizedParamInterface& param(int id) { return _rig.dsp().get_param_ref(id); }

    // Writes straight to the parameters and not through the host. The period is given in beats and
    // has to be normalised first, while the depth is already normalised.
    void set_start(const MalvarinLfoData& lfo, const Start& start)
    {
        param(lfo._freq_param).set_val(param(lfo._freq_param).normalize_val(start._period));
        param(lfo._amp_param).set_val(start._depth);
    }

    double period(const MalvarinLfoData& lfo) { return param(lfo._freq_param).get_val_nat(); }
    float  depth(const MalvarinLfoData& lfo) { return param(lfo._amp_param).get_val(); }

    // Clears the host's record first, so writes() afterwards holds only what these events caused.
    void play(mppi::MalvAlgoInterface& algo, const std::vector<Event>& events)
    {
        _rig.host()._pi_write_arr.clear();
        for (const Event& e : events)
        {
            switch (e._type)
            {
            case Event::DOWN: algo.send_key_down(e._key, e._val); break;
            case Event::UP: algo.send_key_up(e._key, e._val); break;
            case Event::WHEEL: algo.send_modifier(e._val); break;
            case Event::RESET: algo.reset(); break;
            }
        }
    }

    const std::vector<tvx::test::ParamCall>& writes() { return _rig.host()._pi_write_arr; }

    // Passes on an empty record too, so the callers also compare the number of writes.
    void expect_all_at_morph_priority()
    {
        for (const auto& w : writes()) { EXPECT_EQ(w._priority, 180) << w._index; }
    }

    DspRig            _rig;
    // Declared after _rig, so it is destroyed before the DSP object it was initialised with.
    mppi::MalvToolkit _toolkit;
};

// --- Morpher 1 --------------------------------------------------------------------------------

struct M1Case
{
    const char*        _name;
    Start              _start;
    std::vector<Event> _events;
    double             _factor_a;  // periods after / before, groups 0..2 hold A, B, C
    double             _factor_b;
    double             _factor_c;
    float              _depth_a;  // depth of A after the events
    // Counts each granted write, even one whose limited value equals the old one: a period of 256
    // times 4 stays at 256 and still counts as 1.
    int                _nbr_writes;
    // State after the last event. A held group key makes it true; a held ratio key alone does not.
    bool               _capturing;
};

class MalvarinLfoMorpher1Events : public LfoMorpherFixture,
                                  public ::testing::WithParamInterface<M1Case>
{
};

// LFO_C and LFO_D share group 2, so one ratio key press on that group gives two writes and the
// same factor for both.
TEST_P(MalvarinLfoMorpher1Events, WritesThroughTheHostAtMorphPriority)
{
    const M1Case&       c = GetParam();
    MalvarinLfoMorpher1 morph;
    morph.set_toolkit(_toolkit);
    morph.add_lfo(0, LFO_A._amp_param, LFO_A._freq_param);
    morph.add_lfo(1, LFO_B._amp_param, LFO_B._freq_param);
    morph.add_lfo(2, LFO_C._amp_param, LFO_C._freq_param);
    morph.add_lfo(2, LFO_D._amp_param, LFO_D._freq_param);
    for (const auto& lfo : {LFO_A, LFO_B, LFO_C, LFO_D}) { set_start(lfo, c._start); }

    play(morph, c._events);

    const double p0 = c._start._period;
    // The period passes through a normalised value, so it comes back with a small error; the
    // tolerance is relative to the expected period.
    EXPECT_NEAR(period(LFO_A), p0 * c._factor_a, 1e-5 * p0 * c._factor_a);
    EXPECT_NEAR(period(LFO_B), p0 * c._factor_b, 1e-5 * p0 * c._factor_b);
    EXPECT_NEAR(period(LFO_C), p0 * c._factor_c, 1e-5 * p0 * c._factor_c);
    EXPECT_NEAR(period(LFO_D), p0 * c._factor_c, 1e-5 * p0 * c._factor_c);
    EXPECT_NEAR(depth(LFO_A), c._depth_a, 1e-6);
    EXPECT_EQ(int(writes().size()), c._nbr_writes);
    EXPECT_EQ(morph.is_capturing_modifier(), c._capturing);
    expect_all_at_morph_priority();
}

// Periods are multiplied by the ratio and limited to 1/64..256 beats: 100 times 4 would be 400 and
// ends at 256, a factor of 2.56. Depths move by the wheel's change since its last value: wheel
// 0.2, key 0, wheel 0.5 adds 0.3 to 0.5 and gives 0.8; a further move to 0.9 would give 1.2 and
// stops at 1. After a reset the wheel counts from 0, so 0.7 takes 0.5 to the limit, where a
// remembered 0.6 would have given only 0.6.
INSTANTIATE_TEST_SUITE_P(
    Table, MalvarinLfoMorpher1Events,
    ::testing::Values(
        M1Case{
            "FactorKeyAloneChangesNothing", {}, {down(1), down(3), up(3)}, 1, 1, 1, 0.5f, 0, false},
        M1Case{
            "Groups0And2ThenKey3Double", {}, {down(0), down(4), down(3)}, 2, 1, 2, 0.5f, 3, true},
        M1Case{"SwitchAndGroup1ThenKey10",
               {},
               {down(6), down(2), down(10)},
               1,
               1.0 / 6,
               1,
               0.5f,
               1,
               true},
        M1Case{"ReleasedGroupIsLeftOut",
               {},
               {down(0), down(2), up(0), down(1)},
               1,
               4,
               1,
               0.5f,
               1,
               true},
        M1Case{"ReleasedSwitchGivesBase2Again",
               {},
               {down(6), up(6), down(0), down(8)},
               0.5,
               1,
               1,
               0.5f,
               1,
               true},
        M1Case{"PeriodAt256Stays", {256, 0.5f}, {down(0), down(1)}, 1, 1, 1, 0.5f, 1, true},
        M1Case{
            "PeriodAtMinimumStays", {1.0 / 64, 0.5f}, {down(0), down(10)}, 1, 1, 1, 0.5f, 1, true},
        M1Case{"PeriodIsLimitedTo256", {100, 0.5f}, {down(0), down(1)}, 2.56, 1, 1, 0.5f, 1, true},
        M1Case{"WheelMovementMovesHeldDepths",
               {},
               {wheel(0.2f), down(0), wheel(0.5f)},
               1,
               1,
               1,
               0.8f,
               1,
               true},
        M1Case{"DepthIsLimitedTo1",
               {},
               {wheel(0.2f), down(0), wheel(0.5f), wheel(0.9f)},
               1,
               1,
               1,
               1.f,
               2,
               true},
        M1Case{"DepthAt0StaysWhenLowered",
               {1, 0.f},
               {wheel(0.5f), down(0), wheel(0.2f)},
               1,
               1,
               1,
               0.f,
               1,
               true},
        M1Case{"ReleaseEndsTheCapture", {}, {down(0), up(0), wheel(0.5f)}, 1, 1, 1, 0.5f, 0, false},
        M1Case{"ResetEndsTheCaptureWithKeysHeld",
               {},
               {down(0), down(6), reset(), wheel(0.5f)},
               1,
               1,
               1,
               0.5f,
               0,
               false},
        M1Case{"ResetForgetsTheLastWheelValue",
               {},
               {wheel(0.6f), reset(), down(0), wheel(0.7f)},
               1,
               1,
               1,
               1.f,
               1,
               true}),
    [](const auto& info) { return std::string(info.param._name); });

struct RatioCase
{
    const char* _name;
    int         _key;
    // Holds key 6 first, which changes the base ratio from 2 to 3: key 1 then gives 6 instead of
    // 4, and key 8 gives 1/3 instead of 1/2.
    bool        _switch;
    double      _factor;
};

class MalvarinLfoMorpher1Ratios : public LfoMorpherFixture,
                                  public ::testing::WithParamInterface<RatioCase>
{
};

TEST_P(MalvarinLfoMorpher1Ratios, RatioKeysScaleThePeriod)
{
    MalvarinLfoMorpher1 morph;
    morph.set_toolkit(_toolkit);
    morph.add_lfo(3, LFO_A._amp_param, LFO_A._freq_param);
    // With a starting period of 1 the resulting period is the factor itself.
    set_start(LFO_A, {});
    std::vector<Event> events;
    // The ratio key comes last, when the switch and the group key it depends on are already held.
    if (GetParam()._switch) { events.push_back(down(6)); }
    events.push_back(down(5));  // group 3
    events.push_back(down(GetParam()._key));
    play(morph, events);
    EXPECT_NEAR(period(LFO_A), GetParam()._factor, 1e-5 * GetParam()._factor);
    // No key has been released, so the switch still counts and the direct query must give the same
    // factor, here exactly.
    EXPECT_EQ(morph.compute_lfo_freq_factor(MalvarinLfoMorpher1::get_note_index_in_map(
                  MalvarinLfoMorpher1::MapType_MOD, GetParam()._key)),
              GetParam()._factor);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MalvarinLfoMorpher1Ratios,
    ::testing::Values(RatioCase{"Key1", 1, false, 4}, RatioCase{"Key3", 3, false, 2},
                      RatioCase{"Key8", 8, false, 0.5}, RatioCase{"Key10", 10, false, 0.25},
                      RatioCase{"Key1Switch", 1, true, 6}, RatioCase{"Key3Switch", 3, true, 3},
                      RatioCase{"Key8Switch", 8, true, 1.0 / 3},
                      RatioCase{"Key10Switch", 10, true, 1.0 / 6}),
    [](const auto& info) { return std::string(info.param._name); });

// Group keys, ratio keys (1, 3, 8, 10) and the switch key 6 share out the 12 keys of the range,
// one role per key. A lookup in another type's map gives -1.
TEST(MalvarinLfoMorpher1, MapsFindKeysOfTheirTypeOnly)
{
    using M                = MalvarinLfoMorpher1;
    const int group_keys[] = {0, 2, 4, 5, 7, 9, 11};
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(M::get_note_index_in_map(M::MapType_GROUP, group_keys[i]), i);
    }
    EXPECT_EQ(M::get_note_index_in_map(M::MapType_MOD, 8), 2);
    EXPECT_EQ(M::get_note_index_in_map(M::MapType_SWITCH, 6), 0);
    EXPECT_EQ(M::get_note_index_in_map(M::MapType_GROUP, 6), -1);
    EXPECT_EQ(M::get_note_index_in_map(M::MapType_MOD, 0), -1);
    // Key 0 is a group key, yet a type value outside the three maps finds nothing.
    EXPECT_EQ(M::get_note_index_in_map(M::MapType(3), 0), -1);
    const M morph;
    EXPECT_EQ(morph.get_key_range(), 12);
}

// --- Morpher 2 --------------------------------------------------------------------------------

struct M2Case
{
    const char*        _name;
    Start              _start;
    std::vector<Event> _events;
    double             _factor_a;  // group 0
    double             _factor_c;  // group 2
    // Expected for both LFOs of group 2.
    float              _depth_c;
    int                _nbr_writes;
};

class MalvarinLfoMorpher2Events : public LfoMorpherFixture,
                                  public ::testing::WithParamInterface<M2Case>
{
};

// A single key press does the whole change, with the shift keys only altering its kind. The wheel
// plays no part, so no capture is expected whatever the events.
TEST_P(MalvarinLfoMorpher2Events, WritesThroughTheHostAtMorphPriority)
{
    const M2Case&       c = GetParam();
    MalvarinLfoMorpher2 morph;
    morph.set_toolkit(_toolkit);
    morph.add_lfo(0, LFO_A._amp_param, LFO_A._freq_param);
    morph.add_lfo(2, LFO_C._amp_param, LFO_C._freq_param);
    morph.add_lfo(2, LFO_D._amp_param, LFO_D._freq_param);
    for (const auto& lfo : {LFO_A, LFO_C, LFO_D}) { set_start(lfo, c._start); }

    play(morph, c._events);

    const double p0 = c._start._period;
    EXPECT_NEAR(period(LFO_A), p0 * c._factor_a, 1e-5 * p0 * c._factor_a);
    EXPECT_NEAR(period(LFO_C), p0 * c._factor_c, 1e-5 * p0 * c._factor_c);
    EXPECT_NEAR(depth(LFO_C), c._depth_c, 1e-6);
    EXPECT_NEAR(depth(LFO_D), c._depth_c, 1e-6);
    EXPECT_EQ(int(writes().size()), c._nbr_writes);
    EXPECT_FALSE(morph.is_capturing_modifier());
    expect_all_at_morph_priority();
}

// The period factor is a base times a velocity step. The base is 2, or 3 while key 10 is held; the
// step is 1 up to velocity 0.5, 2 at 0.51 and 0.8, and 4 at 127/64. So key 2 at 0.8 with key 10
// held divides by 3 * 2 = 6. With key 11 held the pair moves depths instead, by 0.25 at velocity
// 1, and leaves the period alone: 0.9 + 0.25 stops at 1. Limited values are still written, hence
// two writes for group 2 in those cases.
INSTANTIATE_TEST_SUITE_P(
    Table, MalvarinLfoMorpher2Events,
    ::testing::Values(
        M2Case{"Key2WithTripleDividesBy6", {}, {down(10), down(2, 0.8f)}, 1.0 / 6, 1, 0.5f, 1},
        M2Case{"Key0SoftDoubles", {}, {down(0, 0.3f)}, 2, 1, 0.5f, 1},
        M2Case{"Key0AtHalfVelocityDoubles", {}, {down(0, 0.5f)}, 2, 1, 0.5f, 1},
        M2Case{"Key0AboveHalfQuadruples", {}, {down(0, 0.51f)}, 4, 1, 0.5f, 1},
        M2Case{"FullMidiVelocityStepsTo4", {}, {down(0, 127 / 64.f)}, 8, 1, 0.5f, 1},
        M2Case{"ZeroVelocityIsTheSoftestStep", {}, {down(2, 0.f)}, 0.5, 1, 0.5f, 1},
        M2Case{"Key4WithTripleTriplesGroup2", {}, {down(10), down(4, 0.2f)}, 1, 3, 0.5f, 2},
        M2Case{"Key5AtFullRaisesDepths", {}, {down(11), down(5, 1)}, 1, 1, 0.75f, 2},
        M2Case{"Key4AtFullLowersDepths", {}, {down(11), down(4, 1)}, 1, 1, 0.25f, 2},
        M2Case{"DepthAt0StaysWhenLowered", {1, 0.f}, {down(11), down(4, 1)}, 1, 1, 0.f, 2},
        M2Case{"DepthIsLimitedTo1", {1, 0.9f}, {down(11), down(5, 1)}, 1, 1, 1.f, 2},
        M2Case{"PeriodAt256Stays", {256, 0.5f}, {down(4, 0.2f)}, 1, 1, 0.5f, 2},
        M2Case{"ReleasedShiftsAreOff",
               {},
               {down(10), down(11), up(10), up(11), down(2, 0.2f)},
               0.5,
               1,
               0.5f,
               1},
        M2Case{"ResetClearsBothShifts",
               {},
               {down(10), down(11), reset(), down(0, 0.2f)},
               2,
               1,
               0.5f,
               1},
        M2Case{
            "Keys10And11AloneWriteNothing", {}, {down(10), down(11), wheel(0.7f)}, 1, 1, 0.5f, 0}),
    [](const auto& info) { return std::string(info.param._name); });

TEST(MalvarinLfoMorpher2, PairsNameGroupAndPlace)
{
    using M               = MalvarinLfoMorpher2;
    // In the event table, the first key of a pair lengthens the period or lowers the depth, and
    // the second does the opposite.
    const int pairs[5][2] = {{0, 2}, {1, 3}, {4, 5}, {6, 8}, {7, 9}};
    for (int g = 0; g < 5; ++g)
    {
        for (int t = 0; t < 2; ++t)
        {
            // Set again for each key, so a group left over from the previous one cannot pass as
            // found.
            int        group = -1;
            M::KeyType type  = M::KeyType_FIRST;
            ASSERT_TRUE(M::find_group(pairs[g][t], group, type));
            EXPECT_EQ(group, g);
            // The cast relies on the two key types being numbered 0 and 1 in pair order.
            EXPECT_EQ(type, M::KeyType(t));
        }
    }
    int        group = -1;
    M::KeyType type  = M::KeyType_FIRST;
    // Keys 10 and 11 are the shifts and belong to no pair.
    EXPECT_FALSE(M::find_group(10, group, type));
    EXPECT_FALSE(M::find_group(11, group, type));
}

// --- Both -------------------------------------------------------------------------------------

TEST_F(LfoMorpherFixture, KeysAndWheelAllocateNothing)
{
    MalvarinLfoMorpher1 m1;
    MalvarinLfoMorpher2 m2;
    m1.set_toolkit(_toolkit);
    m2.set_toolkit(_toolkit);
    for (int g = 0; g < 5; ++g)
    {
        m1.add_lfo(g, LFO_A._amp_param, LFO_A._freq_param);
        m2.add_lfo(g, LFO_C._amp_param, LFO_C._freq_param);
    }
    // The host's record grows with every granted write, so its space is taken before the guard
    // starts counting.
    _rig.host()._pi_write_arr.reserve(1000);
    tvx::test::AllocGuard guard;
    for (int key = 0; key < 12; ++key)
    {
        // Keys stay down during the whole loop, so the group keys pressed so far take part in each
        // later wheel move.
        m1.send_key_down(key, 1);
        m1.send_modifier(float(key) / 12);
        m2.send_key_down(key, 1);
    }
    for (int key = 0; key < 12; ++key)
    {
        m1.send_key_up(key, 1);
        m2.send_key_up(key, 1);
    }
    m1.reset();
    m2.reset();
    EXPECT_EQ(guard.get_count(), 0u);
    // Shows that the events did reach the parameters; without writes, a count of zero allocations
    // would prove nothing.
    EXPECT_GT(writes().size(), 0u);
}

TEST(MalvarinLfoMorpher, WithoutToolkitKeysDoNothing)
{
    MalvarinLfoMorpher1 m1;
    MalvarinLfoMorpher2 m2;
    m1.add_lfo(0, LFO_A._amp_param, LFO_A._freq_param);
    m2.add_lfo(0, LFO_A._amp_param, LFO_A._freq_param);
    // With a toolkit, keys 0 and 1 would scale the period and the wheel would move the depth.
    // Without one the calls must simply return.
    m1.send_key_down(0, 1);
    m1.send_key_down(1, 1);
    m1.send_modifier(0.5f);
    m2.send_key_down(0, 1);
    // Held keys are tracked without a toolkit too.
    EXPECT_TRUE(m1.is_capturing_modifier());
    m1.add_lfo(7, 1, 2);  // no such group: ignored
    m2.add_lfo(-1, 1, 2);
    // Neither of the two ignored calls has added anything to group 0.
    EXPECT_EQ(m1.use_group(0).size(), 1u);
}

}  // namespace
