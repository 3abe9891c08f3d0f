// What a musician hears at the edges: the first strike of a render against the same strike later,
// and Malvarin morphs struck over held notes, through the real plug-in bundle. Each table row is
// one instance, its program chosen by a state restore as a host's librarian does it; the
// restored program's samples are loaded by idle ticks before the first rendered frame, so what
// is measured is the engine's own start and not a sample arriving late.
#include "ProductRig.h"
#include "StateEdit.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

using tvx::test::E2E_BLOCK;
using tvx::test::E2E_RATE;
using tvx::test::ProductRig;
using tvx::test::StereoTake;

const uint32_t STATE_CHUNK = host::parse_four_cc("VTOC");
constexpr int  NBR_PROG    = 12;
constexpr int  LOAD_TICKS  = 60;

int64_t frames(double s) { return std::llround(s * E2E_RATE); }

// Largest difference between neighbouring samples of either channel over [from, to).
float max_step(const StereoTake& t, size_t from, size_t to)
{
    float m = 0.f;
    for (size_t i = std::max<size_t>(from, 1); i < to && i < t._l.size(); ++i)
    {
        m = std::max({m, std::fabs(t._l[i] - t._l[i - 1]), std::fabs(t._r[i] - t._r[i - 1])});
    }
    return m;
}

// A fresh instance playing program `prog` of the factory bank `bank_0` (the instance's own bank
// when null), restored as a host does it; zone: -1 off, else the octave of the Malvarin keys.
// The first block (of no frames) takes the state and asks for the samples, idle ticks load them.
host::RenderLoop& make_program_loop(ProductRig& rig, const char* bank_0, int prog, int zone)
{
    host::RenderLoop& loop = rig.make_loop();
    loop.process(0);
    host::StateRecord           state(loop.save_chunk(STATE_CHUNK), "state");
    std::vector<uint8_t>        bank;
    const std::vector<uint8_t>* own_ptr = state.find("Bank");
    if (bank_0 != nullptr)
    {
        const std::string path =
            std::string(TVX_BUNDLE_DIR) + "/Contents/Resources/vtpb/" + bank_0 + ".vtpb";
        bank = host::read_bank_file(host::read_whole_file(path, 1 << 24), path);
        state.replace("Bank", bank);
    }
    else if (own_ptr != nullptr) { bank = *own_ptr; }
    state.replace("Sett", host::get_bank_program(bank, prog, "bank").image);
    state.set_zone(zone);
    loop.restore_chunk(STATE_CHUNK, state.make_record());
    loop.process(0);
    for (int i = 0; i < LOAD_TICKS; ++i) { loop.tick(); }
    return loop;
}

double rms_db(const StereoTake& t, int64_t from, int64_t len)
{
    return tvx::test::rms_db(t, size_t(from), size_t(from + len));
}

struct ProgramCase
{
    const char* bank_0;
    int         prog;
};

std::vector<ProgramCase> all_programs()
{
    std::vector<ProgramCase> arr;
    for (const char* bank_0 : {"static_presets", "default_preset_bank"})
    {
        for (int prog = 0; prog < NBR_PROG; ++prog) { arr.push_back({bank_0, prog}); }
    }
    return arr;
}

class ProductFirstStrike : public ::testing::TestWithParam<ProgramCase>
{
protected:
    ProductRig _rig;
};

// A three-key chord struck at the render's first frame sounds like the same chord struck later
// (a mono program plays one of its keys): over its first 30 ms within 1 dB of the later strikes'
// mean, or of their own spread where LFOs or noise make them differ more, and with no step
// between neighbouring samples more than a quarter larger than theirs. The engine's smoothed
// settings and band filters start on the program's values, not glide there from their defaults.
TEST_P(ProductFirstStrike, FirstChordSoundsLikeTheSameChordLater)
{
    const ProgramCase c    = GetParam();
    host::RenderLoop& loop = make_program_loop(_rig, c.bank_0, c.prog, -1);
    // The bass programs (static_presets 8 and 9) play low.
    const bool bass_flag = std::string(c.bank_0) == "static_presets" && c.prog >= 8 && c.prog <= 9;
    const int  root      = bass_flag ? 36 : 60;
    const int64_t gap    = frames(3.0);  // releases and echoes are over by then
    const int64_t end    = 3 * gap;
    StereoTake    take{size_t(end)};
    loop.set_client(&take);
    for (int64_t at = 0; at < end; at += gap)
    {
        for (const int key : {root, root + 4, root + 7})
        {
            loop.add_midi(at, {0x90, uint8_t(key), 100});
            loop.add_midi(at + frames(0.25), {0x80, uint8_t(key), 64});
        }
    }
    loop.render_offline(end, host::BlockSchedule::fixed(E2E_BLOCK));
    ASSERT_EQ(int64_t(take._l.size()), end);

    const int64_t win   = frames(0.03);
    const double  first = rms_db(take, 0, win);
    const double  a     = rms_db(take, gap, win);
    const double  b     = rms_db(take, 2 * gap, win);
    const float   step0 = max_step(take, 0, size_t(win));
    const float   step1 = std::max(max_step(take, size_t(gap), size_t(gap + win)),
                                   max_step(take, size_t(2 * gap), size_t(2 * gap + win)));
    EXPECT_GT(a, -90.0);
    EXPECT_NEAR(first, (a + b) / 2, std::max(1.0, std::fabs(a - b)))
        << c.bank_0 << " " << c.prog << ": later " << a << ", " << b;
    EXPECT_LE(step0, step1 * 1.25f + 1e-3f) << c.bank_0 << " " << c.prog;
}

INSTANTIATE_TEST_SUITE_P(Programs, ProductFirstStrike, ::testing::ValuesIn(all_programs()),
                         [](const auto& info)
                         {
                             char txt_0[64] = {};
                             std::snprintf(txt_0, sizeof(txt_0), "%s_%02d", info.param.bank_0,
                                           info.param.prog);
                             return std::string(txt_0);
                         });

// Malvarin morphs with the default zone (keys 36-47, mode "Morphing Back&Forth") from program 0
// of "static_presets": a zone key held first (or none), then another struck with a note over it.
// A morph moves the settings between two programs: it stays below full scale and makes no step
// between neighbouring samples larger than the two programs make on the same note themselves.
struct MorphCase
{
    const char* name;
    int         first_key;  // -1: none
    int         key;
    int         note;
};

// Zone key k morphs to program k; the second key's program plays the note with voices to
// spare (a morph to a mono program changes the polyphony, which stops every voice). Key 45 (Acid
// Bass: resonant Moog filters, overdrive) then key 40 (Harp Pluck: a high pass and a plain low pass
// in series) over note 69 burst before.
const MorphCase morph_arr[] = {
    {"AcidBassThenHarpPluck", 45, 40, 69},   {"AcidBassThenVelvetPad", 45, 36, 69},
    {"AcidBassThenGlassPad", 45, 37, 64},    {"AcidBassThenCombPluck", 45, 41, 60},
    {"AcidBassThenWindTexture", 45, 46, 67}, {"SyncLeadThenHarpPluck", 43, 40, 72},
    {"DeepSubBassThenTineKeys", 44, 39, 60}, {"NoneThenCombPluck", -1, 41, 52},
    {"NoneThenHarpPluck", -1, 40, 69},       {"SilkKeysThenGlassPad", 38, 37, 60},
    {"DeepSubBassThenSilkKeys", 44, 38, 48},
};

class ProductMorph : public ::testing::TestWithParam<MorphCase>
{
protected:
    ProductRig _rig;
};

const int64_t MORPH_AT  = frames(1.2);
const int64_t MORPH_END = frames(2.4);

// The note struck at MORPH_AT and held, with the zone keys before it; the peak and largest step
// from there on.
struct Heard
{
    float peak = 0.f;
    float step = 0.f;
};
Heard play_note(host::RenderLoop& loop, int first_key, int key, int note)
{
    StereoTake take{size_t(MORPH_END)};
    loop.set_client(&take);
    if (first_key >= 0)
    {
        loop.add_midi(0, {0x90, uint8_t(first_key), 100});
        loop.add_midi(frames(0.55), {0x80, uint8_t(first_key), 64});
    }
    if (key >= 0)
    {
        loop.add_midi(MORPH_AT, {0x90, uint8_t(key), 100});
        loop.add_midi(MORPH_AT + frames(0.55), {0x80, uint8_t(key), 64});
    }
    loop.add_midi(MORPH_AT, {0x90, uint8_t(note), 96});
    loop.add_midi(MORPH_AT + frames(1.0), {0x80, uint8_t(note), 64});
    loop.render_offline(MORPH_END, host::BlockSchedule::fixed(E2E_BLOCK));
    EXPECT_EQ(int64_t(take._l.size()), MORPH_END);
    return {tvx::test::peak_of(take, size_t(MORPH_AT), size_t(MORPH_END)),
            max_step(take, size_t(MORPH_AT), size_t(MORPH_END))};
}

TEST_P(ProductMorph, MorphOverAHeldNoteNeitherBurstsNorCracks)
{
    const MorphCase c = GetParam();
    // The two programs on their own, zone off: the note alone.
    float own_step = 0.f;
    for (const int prog : {c.first_key >= 0 ? c.first_key - 36 : 0, c.key - 36})
    {
        host::RenderLoop& own = make_program_loop(_rig, nullptr, prog, -1);
        own_step              = std::max(own_step, play_note(own, -1, -1, c.note).step);
    }
    host::RenderLoop& loop  = make_program_loop(_rig, nullptr, 0, 3);
    const Heard       heard = play_note(loop, c.first_key, c.key, c.note);
    EXPECT_GT(heard.peak, 1e-3f);
    EXPECT_LT(heard.peak, 1.f);
    EXPECT_LE(heard.step, own_step * 1.25f + 1e-3f) << "the programs' own: " << own_step;
}

INSTANTIATE_TEST_SUITE_P(ZoneKeys, ProductMorph, ::testing::ValuesIn(morph_arr),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
