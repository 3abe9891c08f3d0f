#include "engine/voice/SynthGroup.h"
#include "engine/voice/KeyboardMono.h"

#include "VoiceRigDouble.h"

#include <gtest/gtest.h>

namespace
{

TEST(KeyboardMono, HighestHeldNoteIsTheFallback)
{
    KeyboardMono kbd;
    EXPECT_EQ(kbd.get_last_note(), -1);
    EXPECT_EQ(kbd.set_note_on(60), -1);
    EXPECT_EQ(kbd.set_note_on(64), 60);
    EXPECT_EQ(kbd.detect_higher_note(), 64);
    EXPECT_EQ(kbd.set_note_off(64), 60);
    EXPECT_EQ(kbd.get_last_note(), 60);
    EXPECT_EQ(kbd.set_note_off(60), -1);
    EXPECT_EQ(kbd.get_last_note(), -1);
}

// The newest key is the last note while held; a release falls back to the highest held, not to
// the one pressed before.
TEST(KeyboardMono, ReleaseFallsBackToHighestNotPrevious)
{
    KeyboardMono kbd;
    kbd.set_note_on(72);
    kbd.set_note_on(50);
    EXPECT_EQ(kbd.get_last_note(), 50);
    kbd.set_note_on(55);
    EXPECT_EQ(kbd.set_note_off(55), 72);
}

TEST(KeyboardMono, EdgesOfTheNoteRange)
{
    KeyboardMono kbd;
    for (const int n : {0, 7, 8, 127})
    {
        kbd.reset();
        kbd.set_note_on(n);
        EXPECT_TRUE(kbd.is_note_held(n)) << n;
        EXPECT_EQ(kbd.detect_higher_note(), n) << n;
    }
    kbd.set_note_on(0);
    EXPECT_EQ(kbd.set_note_off(127), 0);
    kbd.reset();
    EXPECT_EQ(kbd.detect_higher_note(), -1);
    EXPECT_EQ(kbd.get_last_note(), -1);
}

// Notes outside 0..127 leave the set alone instead of writing past it.
TEST(KeyboardMono, OutOfRangeNotesTouchNoBit)
{
    KeyboardMono kbd;
    kbd.set_note_on(-1);
    kbd.set_note_on(128);
    kbd.set_note_on(1000);
    EXPECT_EQ(kbd.detect_higher_note(), -1);
    EXPECT_EQ(kbd.set_note_off(128), -1);
}

TEST(SynthGroup, ConstructedEmpty)
{
    const SynthGroup g;
    EXPECT_EQ(g.get_polyphony(), 0);
    EXPECT_EQ(g.get_pitch_bend(), 0.f);
    EXPECT_EQ(g.get_latest_note_on_voice(), 0);
    EXPECT_FALSE(g.is_latest_note_on_voice_available());
    // No core: the latest voice.
    EXPECT_EQ(g.get_closest_note_on_voice(60.f), 0);
}

TEST(SynthGroup, LowerPolyphonyDropsLatestVoiceAtOrAbove)
{
    struct Row
    {
        int  latest;
        int  polyphony;
        bool kept;
    };
    for (const Row r : {Row{6, 4, false}, Row{3, 4, true}, Row{4, 4, false}, Row{0, 1, true}})
    {
        SynthGroup g;
        g.set_latest_note_on_voice(r.latest);
        g.set_polyphony(r.polyphony);
        EXPECT_EQ(g.get_polyphony(), r.polyphony);
        EXPECT_EQ(g.is_latest_note_on_voice_available(), r.kept) << r.latest;
        EXPECT_EQ(g.get_latest_note_on_voice(), r.kept ? r.latest : 0) << r.latest;
    }
}

class SynthGroupClosest : public ::testing::Test
{
protected:
    tvx::test::VoiceRigDouble _rig;
};

// Key-on voices at 60 (voice 0) and 64 (voice 1), on other channels too.
TEST_F(SynthGroupClosest, NearestKeyOnVoiceLowestIndexOnTies)
{
    _rig.note_on(0, 2, 60);
    _rig.note_on(1, 5, 64);
    _rig.note_on(2, 0, 90);
    _rig.use_voice(2).set_note_off(1.f);  // released: not a candidate
    SynthGroup& g = _rig.group(0);
    struct Row
    {
        float pitch;
        int   voice;
    };
    for (const Row r : {Row{62.f, 0}, Row{62.01f, 1}, Row{61.f, 0}, Row{100.f, 1}, Row{0.f, 0}})
    {
        EXPECT_EQ(g.get_closest_note_on_voice(r.pitch), r.voice) << r.pitch;
    }
    // Only voices below the polyphony count.
    g.set_polyphony(1);
    EXPECT_EQ(g.get_closest_note_on_voice(100.f), 0);
}

TEST_F(SynthGroupClosest, NoKeyOnGivesLatestVoice)
{
    SynthGroup& g = _rig.group(3);
    g.set_latest_note_on_voice(2);
    EXPECT_EQ(g.get_closest_note_on_voice(62.f), 2);
    _rig.note_on(1, 3, 64);
    _rig.use_voice(1).set_note_off(1.f);
    EXPECT_EQ(g.get_closest_note_on_voice(62.f), 1);  // note_on made voice 1 the latest
    g.set_polyphony(0);
    _rig.note_on(0, 3, 60);
    g.set_latest_note_on_voice(2);
    EXPECT_EQ(g.get_closest_note_on_voice(62.f), 2);  // no scan below one voice
}

}  // namespace
