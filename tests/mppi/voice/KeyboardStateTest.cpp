/*
 * Checks how held keys are tracked at three levels: KeyboardCore as a set of 128 note flags,
 * Keyboard with a mono note and a trigger count on top, and KeyboardState with a current note
 * beside its keyboard. The mono note and the current note follow different rules, so the key table
 * replays short sequences of presses and releases and compares both at the end. The other tests
 * cover whole ranges, clusters and the upward search.
 */
#include "mppi/voice/KeyboardState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Positive numbers press a key, negative ones release key -n, 0 is all notes off.
struct KeyCase
{
    const char*      name;
    std::vector<int> actions;
    int              mono;
    int              cur;
    // Number of distinct keys held at the end, expected from both the trigger count and the count
    // of notes on.
    int              count;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyboardStateCases : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(KeyboardStateCases, MonoAndCurrentNoteFollowTheRules)
{
    const KeyCase&      c = GetParam();
    mppi::KeyboardState state;
    for (int a : c.actions)
    {
        if (a > 0) { state.note_on(a); }
        else if (a < 0) { state.note_off(-a); }
        else { state.all_notes_off(); }
    }
    EXPECT_EQ(state.use_keyboard().get_active_mono_note(), c.mono);
    EXPECT_EQ(state.get_cur_note_on(), c.cur);
    EXPECT_EQ(state.use_keyboard().get_trig_count(), c.count);
    EXPECT_EQ(state.use_keyboard().count_notes_on(), c.count);
}

// A new key takes both notes, but a repeated press of a held key moves only the mono note: 64, 60,
// 64 ends with mono 64 and current 60. Releasing a held key passes the mono note to the highest
// key still down: of 50, 60, 40, releasing 50 gives mono 60 while current stays 40. With no key
// held the mono note is -1; a fresh state has current note 60.
const KeyCase key_cases[] = {
    {"Fresh", {}, -1, 60, 0},
    {"ReleaseLastStruck", {60, 64, -64}, 60, 60, 1},
    {"ReleaseOlderKey", {60, 64, -60}, 64, 64, 1},
    {"RepressHeldKeyKeepsCount", {64, 60, 64}, 64, 60, 2},
    {"ReleaseOtherKeyMovesMonoOnly", {50, 60, 40, -50}, 60, 40, 2},
    {"ReleaseAllLeavesNoCurrentNote", {60, -60}, -1, -1, 0},
    {"ReleaseOfUnheldKeyKeepsCurrent", {60, 64, -70}, 64, 64, 2},
    // Only the release of a held key moves the current note, even when it names that note.
    {"ReleaseOfUnheldCurrentNoteWhenFresh", {-60}, -1, 60, 0},
    {"ReleaseOfUnheldCurrentNoteAfterAllOff", {60, 64, 0, -64}, -1, 64, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, KeyboardStateCases, ::testing::ValuesIn(key_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyboardState, AllNotesOffKeepsTheCurrentNote)
{
    mppi::KeyboardState state;
    state.note_on(72);
    state.all_notes_off();
    EXPECT_EQ(state.get_cur_note_on(), 72);
    EXPECT_EQ(state.use_keyboard().get_active_mono_note(), -1);
    EXPECT_EQ(state.use_keyboard().count_notes_on(), 0);
}

TEST(Keyboard, AllNotesOnAndOffBoundTheRange)
{
    mppi::Keyboard kbd;
    kbd.all_notes_on();
    EXPECT_EQ(kbd.find_lowest_note_on(), 0);
    EXPECT_EQ(kbd.find_highest_note_on(), 127);
    EXPECT_EQ(kbd.get_active_mono_note(), 127);
    EXPECT_EQ(kbd.get_trig_count(), 128);
    kbd.all_notes_off();
    EXPECT_EQ(kbd.find_lowest_note_on(), -1);
    EXPECT_EQ(kbd.find_highest_note_on(), -1);
    EXPECT_EQ(kbd.get_trig_count(), 0);
}

TEST(Keyboard, ClusterOffMovesTheMonoNoteToTheHighestStillHeld)
{
    mppi::Keyboard kbd;
    // Both ends belong to the cluster: 10 to 30 is 21 notes. Taking off 25 to 30 removes six,
    // leaving 15 with 24 on top.
    kbd.cluster_on(10, 30);
    EXPECT_EQ(kbd.get_trig_count(), 21);
    EXPECT_EQ(kbd.get_active_mono_note(), -1);  // unchanged by cluster_on
    kbd.cluster_off(25, 30);
    EXPECT_EQ(kbd.get_active_mono_note(), 24);
    EXPECT_EQ(kbd.get_trig_count(), 15);
    kbd.cluster_off(0, 127);
    EXPECT_EQ(kbd.get_active_mono_note(), -1);
}

TEST(KeyboardCore, ClustersSetExactlyTheirRangeAcrossBytes)
{
    mppi::KeyboardCore core;
    core.set_cluster_on(5, 5);
    for (int n = 0; n < 128; ++n) { EXPECT_EQ(core.is_note_on(n), n == 5) << n; }
    // Clears note 5, which would otherwise show up as an extra note in the second check.
    core.reset();
    // Notes 6 to 17 take the end of one group of eight, all of 8 to 15 and the start of the next,
    // so partial and full groups are both tested.
    core.set_cluster_on(6, 17);
    for (int n = 0; n < 128; ++n) { EXPECT_EQ(core.is_note_on(n), n >= 6 && n <= 17) << n; }
    EXPECT_EQ(core.get_lowest_note(), 6);
    EXPECT_EQ(core.get_highest_note(), 17);
}

TEST(KeyboardCore, NextNoteOnSearchesUpwardsAndStopsAt128)
{
    mppi::KeyboardCore core;
    EXPECT_FALSE(core.has_pressed_key());
    core.set_note(3, true);
    core.set_note(70, true);
    core.set_note(127, true);
    EXPECT_TRUE(core.has_pressed_key());
    EXPECT_EQ(core.get_next_note_on_from(0), 3);
    // The start note itself counts, so a caller stepping through the held notes must continue from
    // the found note plus one.
    EXPECT_EQ(core.get_next_note_on_from(3), 3);
    EXPECT_EQ(core.get_next_note_on_from(4), 70);
    EXPECT_EQ(core.get_next_note_on_from(71), 127);
    // A start past note 127 gives -1, the same answer as a search that finds nothing.
    EXPECT_EQ(core.get_next_note_on_from(128), -1);
    EXPECT_EQ(core.get_next_note_on_from(500), -1);
    core.set_note(127, false);
    EXPECT_EQ(core.get_next_note_on_from(71), -1);
}

}  // namespace
