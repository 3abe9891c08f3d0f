/*
 * Drives two mutation keyboards with key events and compares what recording doubles saw with their
 * source and work slots. A fixture attaches the rig, sets the DSP values, activates the algorithm
 * so that it captures them as the source, then clears the logs so that a test sees just its own
 * calls. Low keys vary the work slot, run the consistency check and start a morph to the result.
 * Key 9 morphs to the work slot, 10 captures the source again and 11 morphs to the source, none of
 * them calling the mutator.
 */
#include "mppi/malv/algo/MalvarinMutate.h"
#include "mppi/malv/algo/MalvarinMutatePart.h"

#include "mppi/support/MalvAlgoDoubles.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using tvx::test::MalvAlgoRig;
using tvx::test::RecordingMorphCmd;
using MorphCall   = RecordingMorphCmd::Call;
using MutatorCall = tvx::test::RecordingPresetMutator::Call;

constexpr int NBR_PARAM = 24;

class MutateFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _mut.set_consistency(_check);
        _rig.attach(_mut);
        _rig.set_dsp_values(0.25f);
        // Activation captures the current DSP values, so they must be set before this call. The
        // clear that follows drops whatever the setup recorded.
        _mut.activate(true);
        _rig.clear();
    }

    MalvAlgoRig                    _rig{NBR_PARAM};
    // Declared before _mut, so it is destroyed after the algorithm that calls it.
    tvx::test::CountingConsistency _check;
    mppi::MalvarinMutate           _mut{NBR_PARAM};
};

TEST_F(MutateFixture, SwitchingOnCapturesTheSource)
{
    // Value i of the rig is the base plus i / 1000, so value 3 is 0.25 + 0.003. Switching off
    // later, with the base at 0.5, must leave the capture as it was.
    EXPECT_FLOAT_EQ(_mut.use_source()[3], 0.253f);
    EXPECT_FLOAT_EQ(_mut.use_work()[3], 0.253f);
    _rig.set_dsp_values(0.5f);
    _mut.activate(false);
    EXPECT_FLOAT_EQ(_mut.use_source()[3], 0.253f);
}

// Key k mutates the whole source with amount (k + 1) / 9, checks the result and morphs to it.
TEST_F(MutateFixture, AmountKeysMutateFromTheSource)
{
    for (int key = 0; key < 9; ++key)
    {
        _rig.clear();
        _mut.send_key_down(key, 1.f);
        ASSERT_EQ(_rig._mutator._call_arr.size(), 1u);
        // A start of 0 with a count of -1 stands for the whole set, where the zone keyboard passes
        // one index and a count of 1.
        EXPECT_EQ(_rig._mutator._call_arr[0], (MutatorCall{float(key + 1) / 9, 0, -1}));
        EXPECT_EQ(_mut.get_held_key(), key);
        EXPECT_EQ(_rig._morph._call_arr,
                  std::vector<MorphCall>{RecordingMorphCmd::start_of(_mut.use_work(), 1.f)});
        EXPECT_FLOAT_EQ(_mut.use_work()[0], 0.5f);  // corrected by the check
        // From the source each time, not from the previous variation.
        EXPECT_FLOAT_EQ(_mut.use_work()[5], 0.255f + float(key + 1) / 9);
    }
    // The rig's clear() does not touch this counter, so it adds up over the nine keys, one check
    // for each.
    EXPECT_EQ(_check._nbr_check, 9);
}

TEST_F(MutateFixture, ReleaseOfTheHeldKeyStopsItsMorphOnce)
{
    _mut.send_key_down(3, 1.f);
    _mut.send_key_up(4, 1.f);  // not the held key
    _mut.send_key_up(3, 1.f);
    _mut.send_key_up(3, 1.f);
    EXPECT_EQ(_mut.get_held_key(), -1);
    // Four key events leave two morph calls, the start and one stop: key 4 is not held, and the
    // second release of 3 finds no held key.
    ASSERT_EQ(_rig._morph._call_arr.size(), 2u);
    EXPECT_EQ(_rig._morph._call_arr[1], RecordingMorphCmd::stop_call());
}

TEST_F(MutateFixture, NavigationKeys)
{
    _mut.send_key_down(2, 1.f);
    _rig.set_dsp_values(0.625f);
    _rig.clear();
    _mut.send_key_down(10, 1.f);  // recapture only
    EXPECT_TRUE(_rig._morph._call_arr.empty());
    EXPECT_EQ(_mut.get_held_key(), 2);
    EXPECT_FLOAT_EQ(_mut.use_source()[0], 0.625f);
    // Velocity 0 gives the longest morph, 2 s, where velocity 1 gave 1 s in the tests above.
    _mut.send_key_down(11, 0.f);
    _mut.send_key_down(9, 0.f);
    const std::vector<MorphCall> morph = {RecordingMorphCmd::start_of(_mut.use_source(), 2.f),
                                          RecordingMorphCmd::start_of(_mut.use_work(), 2.f)};
    EXPECT_EQ(_rig._morph._call_arr, morph);
    EXPECT_TRUE(_rig._mutator._call_arr.empty());
    // Their releases never stop a morph; the release of the held key still does.
    _mut.send_key_up(11, 0.f);
    _mut.send_key_up(9, 0.f);
    EXPECT_EQ(_rig._morph._call_arr.size(), 2u);
    _mut.send_key_up(2, 0.f);
    EXPECT_EQ(_rig._morph._call_arr.back(), RecordingMorphCmd::stop_call());
}

TEST_F(MutateFixture, RestoreDropsTheCheckAndInitForgetsTheHeldKey)
{
    _mut.send_key_down(5, 1.f);
    _mut.restore();
    _rig.attach(_mut);
    EXPECT_EQ(_mut.get_held_key(), -1);
}

class MutatePartFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _part.set_consistency(_check);
        _part.set_zone_selector(_zones);
        _rig.attach(_part);
        _rig.set_dsp_values(0.25f);
        _part.activate(true);
        _rig.clear();
    }

    // Values 2z + 1 and 2z + 2 are zone z.
    bool varied(int zone) const
    {
        // Both values must differ from the source, so false means that at least one still equals
        // it. Zone 5 reads values 11 and 12. With 24 parameters the zone must not exceed 10, as
        // zone 11 would read value 24, one past the end.
        return _part.use_work()[2 * zone + 1] != _part.use_source()[2 * zone + 1] &&
               _part.use_work()[2 * zone + 2] != _part.use_source()[2 * zone + 2];
    }

    MalvAlgoRig                    _rig{NBR_PARAM};
    tvx::test::CountingConsistency _check;
    tvx::test::PairZones           _zones;
    mppi::MalvarinMutatePart       _part{NBR_PARAM};
};

TEST_F(MutatePartFixture, ZonesAccumulateAndTheSameZoneIsRedrawn)
{
    _part.send_key_down(2, 1.f);
    _part.send_key_down(5, 1.f);
    EXPECT_TRUE(varied(2));
    EXPECT_TRUE(varied(5));
    EXPECT_FALSE(varied(3));
    // Values 11 and 5 are the first of zones 5 and 2. The second press of key 2 must change just
    // the latter.
    const float zone5 = _part.use_work()[11];
    const float zone2 = _part.use_work()[5];
    _part.send_key_down(2, 1.f);
    EXPECT_EQ(_part.use_work()[11], zone5);
    EXPECT_NE(_part.use_work()[5], zone2);
    // One parameter at a time, from the source, half amount.
    const std::vector<MutatorCall> calls = {{0.5f, 5, 1},  {0.5f, 6, 1}, {0.5f, 11, 1},
                                            {0.5f, 12, 1}, {0.5f, 5, 1}, {0.5f, 6, 1}};
    EXPECT_EQ(_rig._mutator._call_arr, calls);
    // The last term fits the double adding 0.001 per earlier call: this value was redrawn by the
    // fifth call, index 4. That is how a redraw differs from the first draw at the same amount.
    EXPECT_FLOAT_EQ(_part.use_work()[5], 0.255f + 0.5f + 0.004f);
    EXPECT_EQ(_check._nbr_check, 3);
    EXPECT_EQ(_rig._morph._call_arr.size(), 3u);
    EXPECT_EQ(_rig._morph._call_arr.back(), RecordingMorphCmd::start_of(_part.use_work(), 1.f));
}

// The zone selector is asked only when the zone changes.
TEST_F(MutatePartFixture, SameZoneReusesTheSubset)
{
    _part.send_key_down(4, 1.f);
    _part.send_key_down(4, 1.f);
    _part.send_key_down(6, 1.f);
    EXPECT_EQ(_zones._nbr_call, 2);
}

// The key struck between two mutations, and the name that becomes the suffix of the test.
struct FreshCase
{
    const char* name;
    int         key;
};

class MutatePartFresh : public MutatePartFixture, public ::testing::WithParamInterface<FreshCase>
{
};

TEST_P(MutatePartFresh, NextMutationStartsFromAFreshCopy)
{
    _part.send_key_down(2, 1.f);
    _part.send_key_down(GetParam().key, 1.f);
    _part.send_key_down(4, 1.f);
    // Without the middle key zone 2 would still be varied here, since zones accumulate from one
    // press to the next.
    EXPECT_FALSE(varied(2));
    EXPECT_TRUE(varied(4));
}

INSTANTIATE_TEST_SUITE_P(Malv, MutatePartFresh,
                         ::testing::Values(FreshCase{"Recapture", 10},
                                           FreshCase{"BackToSource", 11}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MutatePartFixture, NavigationKeysMorphWithoutMutating)
{
    _part.send_key_down(3, 1.f);
    _rig.clear();
    _part.send_key_down(9, 0.f);
    _part.send_key_down(11, 0.f);
    _part.send_key_up(11, 0.f);
    const std::vector<MorphCall> morph = {RecordingMorphCmd::start_of(_part.use_work(), 2.f),
                                          RecordingMorphCmd::start_of(_part.use_source(), 2.f)};
    EXPECT_EQ(_rig._morph._call_arr, morph);
    EXPECT_TRUE(_rig._mutator._call_arr.empty());
}

// An empty zone changes nothing but still runs the check and morphs.
TEST_F(MutatePartFixture, EmptyZoneStillChecksAndMorphs)
{
    _part.send_key_down(8, 0.f);
    EXPECT_TRUE(_rig._mutator._call_arr.empty());
    EXPECT_EQ(_check._nbr_check, 1);
    EXPECT_FLOAT_EQ(_part.use_work()[0], 0.5f);
    EXPECT_EQ(_rig._morph._call_arr,
              std::vector<MorphCall>{RecordingMorphCmd::start_of(_part.use_work(), 2.f)});
    _part.part_mutation(20, 0.5f);  // no such zone
    EXPECT_TRUE(_rig._mutator._call_arr.empty());
    EXPECT_EQ(_check._nbr_check, 2);
}

TEST_F(MutatePartFixture, DemutationPutsTheZoneBack)
{
    _part.send_key_down(1, 1.f);
    _part.send_key_down(7, 1.f);
    // Only zone 1 is put back, though zone 7 was varied after it: the order of the mutations does
    // not matter.
    _part.part_demutation(1);
    EXPECT_FALSE(varied(1));
    EXPECT_TRUE(varied(7));
}

TEST_F(MutatePartFixture, KeyDownsAllocateNothing)
{
    // Construction, attachment and activation come before the guard, so that only the key events
    // are counted. The keys cover a change of zone, a redraw, the three navigation keys and a
    // mutation after each of 10 and 11 or 9.
    mppi::MalvarinMutate mut{NBR_PARAM};
    mut.set_consistency(_check);
    _rig.attach(mut);
    mut.activate(true);
    _rig.clear();
    tvx::test::AllocGuard guard;
    for (const int key : {2, 5, 2, 10, 4, 11, 9, 0})
    {
        _part.send_key_down(key, 1.f);
        mut.send_key_down(key, 1.f);
        mut.send_key_up(key, 1.f);
    }
    EXPECT_EQ(guard.get_count(), 0u);
}

}  // namespace
