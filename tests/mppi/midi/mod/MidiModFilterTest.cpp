/*
 * Feeds MIDI events to modulation filters and checks what they publish. Most of the work is in a
 * table: for each case a filter is built, its source is put on a modulation channel, a probe is
 * attached, and the recorded publications are compared with the expected list. Separate tests
 * cover return codes, the end of a trigger pulse and a flag changed from another thread. A
 * publication is a value plus the note of its voice, with -1 when it belongs to no single note.
 */
#include "mppi/midi/mod/MidiModFilter.h"

#include "mppi/midi/mod/MidiModFilterAftertouch.h"
#include "mppi/midi/mod/MidiModFilterCc14b.h"
#include "mppi/midi/mod/MidiModFilterCc7b.h"
#include "mppi/midi/mod/MidiModFilterChPress.h"
#include "mppi/midi/mod/MidiModFilterPitch.h"
#include "mppi/midi/mod/MidiModFilterPitchBend.h"
#include "mppi/midi/mod/MidiModFilterTrigVelo.h"
#include "mppi/midi/mod/MidiModFilterVelo.h"

#include "ModProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Pubs = std::vector<tvx::test::ModProbe::Pub>;
using R    = mppi::MidiReceiverInterface;

// One table row. It keeps a factory rather than a filter, so the static table holds no filter
// state and each test run starts from a fresh object.
struct FilterCase
{
    const char*                                           name;
    std::function<std::unique_ptr<mppi::MidiModFilter>()> make;
    std::function<void(R&)>                               feed;
    Pubs                                                  expected;
};

// GoogleTest finds this overload by argument lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

void on(R& r, int note, float velo, int chn = 0)
{
    r.send_midi_note_on(chn, note, float(note), 0.f, velo, true);
}
void off(R& r, int note, int chn = 0) { r.send_midi_note_off(chn, note, 1.f); }

// Returns a factory that copies the constructor arguments and runs the optional setup on each new
// filter. Since setup comes first, cases that pass arguments give {} for it, and the empty
// function is skipped.
template <class F, class... A>
std::function<std::unique_ptr<mppi::MidiModFilter>()> make(std::function<void(F&)> setup = {},
                                                           A... args)
{
    return [=]()
    {
        auto filter_uptr = std::make_unique<F>(args...);
        if (setup) { setup(*filter_uptr); }
        return std::unique_ptr<mppi::MidiModFilter>(std::move(filter_uptr));
    };
}

mppi::Keyboard keys_60_72()
{
    mppi::Keyboard keys;
    keys.cluster_on(60, 72);
    return keys;
}

class MidiModFilterCases : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(MidiModFilterCases, PublishesValueAndVoice)
{
    const FilterCase&   c          = GetParam();
    auto                filter_ptr = c.make();
    mppi::ModChannel    chn;
    tvx::test::ModProbe probe;
    // The channel is given a pointer into the filter, which is declared first and so outlives both
    // channel and probe. The probe must be attached before feeding, or the first publications
    // would be missed.
    chn.set_source(&filter_ptr->use_src(0));
    probe.attach(chn);
    c.feed(*filter_ptr);
    // The whole list is compared, so an extra or repeated publication fails the case just as a
    // missing one does.
    EXPECT_EQ(probe._pub_arr, c.expected);
}

const FilterCase filter_cases[] = {
    {"VeloDefaultFactor",
     make<mppi::MidiModFilterVelo>(),
     [](R& r) { on(r, 60, 1.984375f); },
     {{1.984375f, 60}}},
    {"VeloHalfFactor",
     make<mppi::MidiModFilterVelo>([](auto& f) { f.set_factor(0.5f); }),
     [](R& r) { on(r, 60, 1.984375f); },
     {{0.9921875f, 60}}},
    {"VeloRestruckHeldKeyRepeatsCurrentVelocity",
     make<mppi::MidiModFilterVelo>(),
     [](R& r)
     {
         on(r, 60, 0.5f);
         on(r, 64, 1.5f);
         // Key 60 is still down, so this press publishes for voice 60 but keeps the current 1.5
         // from key 64 instead of taking the new 1.0.
         on(r, 60, 1.f);
     },
     {{0.5f, 60}, {1.5f, 64}, {1.5f, 60}}},
    {"VeloOutsideKeysIgnored",
     [] {
         return std::unique_ptr<mppi::MidiModFilter>(new mppi::MidiModFilterVelo(keys_60_72(), -1));
     },
     [](R& r)
     {
         on(r, 59, 1.f);
         on(r, 72, 1.f);
     },
     {{1.f, 72}}},
    {"PitchCurrentNote",
     make<mppi::MidiModFilterPitch>(),
     [](R& r) { on(r, 72, 1.f); },
     {{0.25f, 72}}},
    {"PitchLowestNote",
     make<mppi::MidiModFilterPitch>([](auto& f) { f.set_mode(1); }),
     [](R& r)
     {
         // The value is (note - 60) / 48, so 48 gives -0.25. With 48 still held, pressing 72
         // publishes that same lowest value again, but for voice 72.
         on(r, 48, 1.f);
         on(r, 72, 1.f);
     },
     {{-0.25f, 48}, {-0.25f, 72}}},
    {"PitchHighestAllSoundOffGivesZero",
     make<mppi::MidiModFilterPitch>([](auto& f) { f.set_mode(2); }),
     [](R& r)
     {
         on(r, 72, 1.f);
         // Command 11 is a control change; 123 is all notes off and 120 all sound off. Together
         // they yield a single publication of 0 for no voice.
         r.send_midi_chn_cmd(0, 11, 123, 0);
         r.send_midi_chn_cmd(0, 11, 120, 0);
     },
     {{0.25f, 72}, {0.f, -1}}},
    {"PitchCurrentAllNotesOffRepublishes",
     make<mppi::MidiModFilterPitch>(),
     [](R& r)
     {
         on(r, 72, 1.f);
         // In current-note mode the last pitch is sent again for no voice, so the value does not
         // jump to 0.
         r.send_midi_chn_cmd(0, 11, 123, 0);
     },
     {{0.25f, 72}, {0.25f, -1}}},
    {"PitchNoteOffFollowsWhenAsked",
     make<mppi::MidiModFilterPitch>(),
     [](R& r)
     {
         on(r, 72, 1.f);
         on(r, 84, 1.f);
         // Going back to the held 72 gives 0.25, yet it is published under 84, the note being
         // released.
         off(r, 84);
         off(r, 72);  // no key left: value stays
     },
     {{0.25f, 72}, {0.5f, 84}, {0.25f, 84}}},
    {"PitchOtherChannelIgnored",
     [] {
         return std::unique_ptr<mppi::MidiModFilter>(new mppi::MidiModFilterPitch(keys_60_72(), 3));
     },
     [](R& r) { on(r, 62, 1.f, 4); },
     {}},
    {"AftertouchPerNote",
     make<mppi::MidiModFilterAftertouch>(),
     [](R& r) { r.send_midi_velo(0, 61, 0.5f); },
     {{0.25f, 61}}},
    {"ChannelPressureAnyChannel",
     make<mppi::MidiModFilterChPress>(),
     [](R& r)
     {
         // Command 13 is channel pressure, scaled by 128: 64 gives 0.5 and 32 gives 0.25. Command
         // 10, per-note pressure, is ignored.
         r.send_midi_chn_cmd(7, 13, 64, 0);
         r.send_midi_chn_cmd(0, 13, 32, 0);
         r.send_midi_chn_cmd(0, 10, 32, 0);
     },
     {{0.5f, -1}, {0.25f, -1}}},
    {"PitchWheel",
     make<mppi::MidiModFilterPitchBend>({}, -1),
     [](R& r)
     {
         // The low seven bits come first: 0 + 64 * 128 = 8192, and 8192 / 16384 = 0.5, so a
         // centred wheel reads 0.5 and the top stays just below 1.
         r.send_midi_chn_cmd(0, 14, 0, 64);
         r.send_midi_chn_cmd(5, 14, 127, 127);
     },
     {{0.5f, -1}, {16383.f / 16384.f, -1}}},
    {"Cc7b",
     make<mppi::MidiModFilterCc7b>({}, 74, -1),
     [](R& r)
     {
         r.send_midi_cc(2, 74, 64);
         r.send_midi_cc(2, 75, 64);
     },
     {{0.5f, -1}}},
    {"Cc14bKeepsLsbOnMsb",
     make<mppi::MidiModFilterCc14b>({}, 1, 33, -1),
     [](R& r)
     {
         r.send_midi_cc(0, 1, 64);
         // The low part adds 64 / 16384 = 0.00390625 to 0.5. It is kept when the high part arrives
         // again, hence the repeated value.
         r.send_midi_cc(0, 33, 64);
         r.send_midi_cc(0, 1, 64);
     },
     {{0.5f, -1}, {0.50390625f, -1}, {0.50390625f, -1}}},
    {"Cc14bClearedByAllNotesOff",
     make<mppi::MidiModFilterCc14b>({}, 1, 33, -1),
     [](R& r)
     {
         r.send_midi_cc(0, 33, 64);
         // This clears the stored low part without publishing; the exact 0.5 that follows shows
         // nothing was left over.
         r.send_midi_chn_cmd(0, 11, 123, 0);
         r.send_midi_cc(0, 1, 64);
     },
     {{64.f / 16384.f, -1}, {0.5f, -1}}},
    {"TrigLegatoOnePulseThenRelease",
     make<mppi::MidiModFilterTrigVelo>([](auto& f) { f.set_trig_mode(1); }),
     [](R& r)
     {
         on(r, 60, 1.f);
         // In mode 1 a press over a held key is legato and publishes nothing. The closing -1 comes
         // when the last key goes up.
         on(r, 64, 0.5f);
         off(r, 60);
         off(r, 64);
     },
     {{1.f, -1}, {-1.f, -1}}},
    {"TrigRetrigOnReturnToOlderKey",
     make<mppi::MidiModFilterTrigVelo>([](auto& f) { f.set_trig_mode(2); }),
     [](R& r)
     {
         on(r, 60, 1.f);
         on(r, 64, 0.5f);
         off(r, 64);
     },
     {{1.f, -1}, {0.5f, -1}, {0.5f, -1}}},
    // Mode 2 retriggers only when the release hands the sound back to another held key.
    {"TrigRetrigOnReturnToHigherKey",
     make<mppi::MidiModFilterTrigVelo>([](auto& f) { f.set_trig_mode(2); }),
     [](R& r)
     {
         on(r, 64, 1.f);
         on(r, 60, 0.5f);
         // The older key is found by press order, not by pitch, so returning upwards to 64
         // retriggers too.
         off(r, 60);
     },
     {{1.f, -1}, {0.5f, -1}, {0.5f, -1}}},
    {"TrigRetrigNotOnReleaseOfASilentKey",
     make<mppi::MidiModFilterTrigVelo>([](auto& f) { f.set_trig_mode(2); }),
     [](R& r)
     {
         on(r, 60, 1.f);
         on(r, 64, 0.5f);
         on(r, 67, 0.25f);
         // Key 67 is sounding, so releasing 60 and 64, or 70 which was never pressed, publishes
         // nothing.
         off(r, 60);
         off(r, 64);
         off(r, 70);
         off(r, 67);
     },
     {{1.f, -1}, {0.5f, -1}, {0.25f, -1}, {-1.f, -1}}},
    {"TrigRetrigUsesTheLastTriggerVelocity",
     make<mppi::MidiModFilterTrigVelo>([](auto& f) { f.set_trig_mode(2); }),
     [](R& r)
     {
         on(r, 60, 1.f);
         on(r, 64, 0.5f);
         on(r, 67, 0.25f);
         off(r, 64);
         // The sound returns to 60, but the pulse is 0.25 from the last trigger, not the 1.0 with
         // which 60 was struck.
         off(r, 67);
         off(r, 60);
     },
     {{1.f, -1}, {0.5f, -1}, {0.25f, -1}, {0.25f, -1}, {-1.f, -1}}},
    {"TrigEveryPressNoRetrig",
     make<mppi::MidiModFilterTrigVelo>(),
     [](R& r)
     {
         on(r, 60, 1.f);
         on(r, 64, 0.5f);
         off(r, 64);
         // All sound off ends with 0, unlike the -1 of a normal last release.
         r.send_midi_chn_cmd(9, 11, 120, 0);
     },
     {{1.f, -1}, {0.5f, -1}, {0.f, -1}}},
};

// The generator makes the case name part of the test name, so names must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, MidiModFilterCases, ::testing::ValuesIn(filter_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MidiModFilter, ResultsSayWhetherTheEventWasForTheFilter)
{
    mppi::MidiModFilterPitch pitch(keys_60_72(), 3);
    // A result of 1 means the event was addressed to the filter, 0 that its channel, key range or
    // controller number ruled it out.
    EXPECT_EQ(pitch.send_midi_note_on(4, 62, 62.f, 0.f, 1.f, true), 0);
    EXPECT_EQ(pitch.send_midi_note_on(3, 62, 62.f, 0.f, 1.f, true), 1);
    EXPECT_EQ(pitch.send_midi_velo(3, 50, 1.f), 0);
    EXPECT_EQ(pitch.send_midi_chn_cmd(3, 9, 1, 1), 1);  // handles all notes off: any message
    mppi::MidiModFilterCc7b cc(7, 3);
    EXPECT_EQ(cc.send_midi_cc(4, 7, 1), 0);
    EXPECT_EQ(cc.send_midi_cc(3, 7, 1), 1);
    EXPECT_EQ(cc.send_midi_chn_cmd(3, 11, 123, 0), 0);
    EXPECT_EQ(cc.get_nbr_src(), 1);
}

TEST(MidiModFilter, TriggerPulseLastsUntilTouched)
{
    mppi::MidiModFilterTrigVelo trig;
    mppi::ModChannel            chn;
    tvx::test::ModProbe         probe;
    chn.set_source(&trig.use_src(0));
    probe.attach(chn);
    trig.touch();
    EXPECT_TRUE(probe._pub_arr.empty());  // already at rest
    on(trig, 60, 1.5f);
    trig.touch();
    // A pulse is ended once: the first touch publishes 0, and this one finds the filter at rest
    // and adds nothing.
    trig.touch();
    EXPECT_EQ(probe._pub_arr, (Pubs{{1.5f, -1}, {0.f, -1}}));
}

// The poly mode is switched by the thread that drives the DSP part while notes end on the audio
// thread: the note-off flag must be read whole (ThreadSanitizer checks the pair).
TEST(MidiModFilterPitchConcurrency, PolySwitchWhileNotesEnd)
{
    mppi::MidiModFilterPitch pitch;
    std::atomic<bool>        stop_flag{false};
    std::thread              writer(
        [&]
        {
            for (int i = 0; !stop_flag.load(); ++i) { pitch.set_mod_on_note_off((i & 1) != 0); }
        });
    // Values are not checked here because the flag may flip at any moment. Each press is paired
    // with a release, so no key is held when the checks after the join begin.
    for (int i = 0; i < 20000; ++i)
    {
        on(pitch, 60 + (i % 12), 1.f);
        off(pitch, 60 + (i % 12));
    }
    stop_flag.store(true);
    writer.join();

    // Monophonic (flag set): the release of 72 falls back to the held 60.
    pitch.set_mod_on_note_off(true);
    on(pitch, 60, 1.f);
    on(pitch, 72, 1.f);
    off(pitch, 72);
    EXPECT_EQ(pitch.use_src(0).get_val(), 0.f);
    // Polyphonic: a release leaves the value where it was.
    pitch.set_mod_on_note_off(false);
    // Key 60 is still down from the previous step. With the flag set the release would fall back
    // to it and give 0; the value staying at 0.5 shows that it does not.
    on(pitch, 84, 1.f);
    off(pitch, 84);
    EXPECT_EQ(pitch.use_src(0).get_val(), 0.5f);
}

}  // namespace
