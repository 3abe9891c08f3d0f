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
#include <map>
#include <random>
#include <string>
#include <tuple>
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

// Program `prog` of the factory bank `bank_0` (the instance's own bank when null) restored into
// the loop's instance as a host does it; zone: -1 off, else the octave of the Malvarin keys. The
// first block (of no frames) takes the state and asks for the samples of a new bank, idle ticks
// load them; a bank the instance holds already loads nothing.
void restore_program(host::RenderLoop& loop, const char* bank_0, int prog, int zone)
{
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
}

// A fresh instance playing a restored program. With no pre-roll ticks the state comes at once,
// as a host loading a project gives it: the instance then loads only the samples of the
// restored bank, not those of its own first.
host::RenderLoop& make_program_loop(ProductRig& rig, const char* bank_0, int prog, int zone,
                                    int preroll_ticks = ProductRig::PREROLL_TICKS)
{
    host::RenderLoop& loop = rig.make_loop(E2E_BLOCK, preroll_ticks);
    restore_program(loop, bank_0, prog, zone);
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

// "static_presets_04": a row's name.
std::string program_case_name(const ::testing::TestParamInfo<ProgramCase>& info)
{
    char txt_0[64] = {};
    std::snprintf(txt_0, sizeof(txt_0), "%s_%02d", info.param.bank_0, info.param.prog);
    return txt_0;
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
                         program_case_name);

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

// Every zone key from every program of both factory banks. A morph keeps the running program's
// samples, takes the stepped settings of the target at its first tick and glides the others:
// whatever the pair, it stays below full scale and makes no step between neighbouring samples
// more than a quarter larger than the two programs make on the same note alone, or than the
// state it ends in (the start's samples under the target's settings) makes on its own.
constexpr int TABLE_NOTES[] = {48, 52, 60};
const int64_t TABLE_KEY_AT  = frames(0.3);
const int64_t TABLE_END     = frames(0.9);
const int64_t TABLE_HOLD    = frames(0.25);  // the key's release stops the morph
const int64_t TABLE_LATE    = frames(0.01);  // a note struck just after the key
// A program's own steps come from a note held until a pad has reached its level: a morph keeps
// the voice a fast attack started, at the level the target's settings give it.
const int64_t REF_NOTE = frames(1.5);
const int64_t REF_END  = frames(0.3) + REF_NOTE + frames(0.1);

struct NoteEvent
{
    int64_t at;
    int     key;
    int64_t len;
    int     vel;
};

using Window = std::pair<int64_t, int64_t>;

// Frames since the last one of either channel above a level.
class QuietWatch : public host::BlockClient
{
public:
    void take_output(const float* const* chn_arr, int nbr_chn, int64_t, int32_t len) override
    {
        for (int32_t i = 0; i < len; ++i)
        {
            const bool loud = std::fabs(chn_arr[0][i]) > LEVEL ||
                              std::fabs(chn_arr[nbr_chn > 1 ? 1 : 0][i]) > LEVEL;
            _quiet = loud ? 0 : _quiet + 1;
        }
    }
    static constexpr float LEVEL  = 1e-6f;
    int64_t                _quiet = 0;
};

// Renders of one program, zone on or off, each playing `events` for `end` frames from the
// program as restored; the peak and largest step of each window. The first render is a fresh
// instance's; each later one takes the same instance as a host restoring a project into a plug-in
// that has played: every sound stopped, the program restored, the output left to fall silent
// (for longer than the factory programs' echoes reach back). Making an instance loads all the
// bank's samples, which costs more than the renders.
class ProgramPlayer
{
public:
    ProgramPlayer(ProductRig& rig, const char* bank_0, int prog, int zone)
        : _rig(rig), _bank_0(bank_0), _prog(prog), _zone(zone)
    {
    }
    ~ProgramPlayer()
    {
        if (_loop_ptr != nullptr) { _rig.close_loop(*_loop_ptr); }
    }
    ProgramPlayer(const ProgramPlayer&)            = delete;
    ProgramPlayer& operator=(const ProgramPlayer&) = delete;

    std::vector<Heard> play(const std::vector<NoteEvent>& events, int64_t end,
                            const std::vector<Window>& windows)
    {
        if (_loop_ptr == nullptr)
        {
            _loop_ptr = &make_program_loop(_rig, _bank_0, _prog, _zone, 0);
        }
        else { settle(); }
        host::RenderLoop& loop = *_loop_ptr;
        const int64_t     t0   = loop.get_pos();
        StereoTake        take{size_t(end)};
        loop.set_client(&take);
        for (const NoteEvent& e : events)
        {
            loop.add_midi(t0 + e.at, {0x90, uint8_t(e.key), uint8_t(e.vel)});
            loop.add_midi(t0 + e.at + e.len, {0x80, uint8_t(e.key), 64});
        }
        loop.render_offline(end, host::BlockSchedule::fixed(E2E_BLOCK));
        loop.set_client(nullptr);
        EXPECT_EQ(int64_t(take._l.size()), end);
        std::vector<Heard> arr;
        for (const Window& w : windows)
        {
            arr.push_back({tvx::test::peak_of(take, size_t(w.first), size_t(w.second)),
                           max_step(take, size_t(w.first), size_t(w.second))});
        }
        return arr;
    }

private:
    void settle()
    {
        host::RenderLoop& loop = *_loop_ptr;
        loop.add_midi(loop.get_pos(), {0xB0, 120, 0});  // all sound off
        loop.render_offline(E2E_BLOCK, host::BlockSchedule::fixed(E2E_BLOCK));
        restore_program(loop, _bank_0, _prog, _zone);
        QuietWatch watch;
        loop.set_client(&watch);
        int64_t n = 0;
        for (; n < SETTLE_MAX && (n < SETTLE_MIN || watch._quiet < QUIET_LEN); n += E2E_BLOCK)
        {
            loop.render_offline(E2E_BLOCK, host::BlockSchedule::fixed(E2E_BLOCK));
        }
        loop.set_client(nullptr);
        EXPECT_LT(n, SETTLE_MAX) << "the instance does not fall silent";
    }

    static inline const int64_t SETTLE_MIN = frames(0.3);  // the restored settings' glides
    static inline const int64_t QUIET_LEN  = frames(1.0);
    static inline const int64_t SETTLE_MAX = frames(10.0);

    ProductRig&       _rig;
    const char*       _bank_0;
    int               _prog;
    int               _zone;
    host::RenderLoop* _loop_ptr = nullptr;
};

// One fresh instance: the first render of a player of its own.
std::vector<Heard> play_events(ProductRig& rig, const char* bank_0, int prog, int zone,
                               const std::vector<NoteEvent>& events, int64_t end,
                               const std::vector<Window>& windows)
{
    return ProgramPlayer(rig, bank_0, prog, zone).play(events, end, windows);
}

// Largest step of a program playing `note` alone (zone off), one instance per program and note,
// kept for every row.
class OwnSteps
{
public:
    static float get(ProductRig& rig, const char* bank_0, int prog, int note)
    {
        const auto key = std::make_tuple(std::string(bank_0), prog, note);
        const auto it  = _map.find(key);
        if (it != _map.end()) { return it->second; }
        const std::vector<NoteEvent> ev{{frames(0.3), note, REF_NOTE, 96}};
        const float step = play_events(rig, bank_0, prog, -1, ev, REF_END, {{0, REF_END}})[0].step;
        _map[key]        = step;
        return step;
    }

private:
    static inline std::map<std::tuple<std::string, int, int>, float> _map;
};

class ProductMorphTable : public ::testing::TestWithParam<ProgramCase>
{
protected:
    // Each zone key at both velocities; key k plays note_arr[(c.prog + k) % 3].
    void check_every_key(const ProgramCase& c, const int (&note_arr)[3], bool late_flag = false);

    ProductRig _rig;
};

// How much larger a morph's steps may be than the programs' and its end state's own.
constexpr float STEP_SLACK = 1.25f;

// Each zone key of the start program's bank, struck with a note, then over a note held since
// before the key: the default mode ("Morphing") stops a morph where it has got to when its key is
// released, so the sound does not come back to the start. A row plays the starts whose keys take
// the same notes (every third program), so the programs' own steps are rendered once for all of
// them. The keys are struck at velocity 100 (a morph of about 0.22 s) and 127 (about 8 ms).
constexpr int TABLE_STRIDE     = 3;
constexpr int TABLE_KEY_VELS[] = {100, 127};

TEST_P(ProductMorphTable, EveryZoneKeyStaysBelowFullScaleWithoutBursts)
{
    for (int start = GetParam().prog; start < NBR_PROG; start += TABLE_STRIDE)
    {
        SCOPED_TRACE(std::string(GetParam().bank_0) + " start " + std::to_string(start));
        check_every_key({GetParam().bank_0, start}, TABLE_NOTES);
    }
}

// The same on notes the table leaves out: a low bass note, one just above its own and a high
// one, and a third strike, of the note just after the key, while the morph's dip fades back in.
constexpr int OTHER_NOTES[] = {31, 62, 84};

class ProductMorphNotes : public ProductMorphTable
{
};

TEST_P(ProductMorphNotes, EveryZoneKeyOnOtherNotesStaysBelowFullScaleWithoutBursts)
{
    for (int start = GetParam().prog; start < NBR_PROG; start += TABLE_STRIDE)
    {
        SCOPED_TRACE(std::string(GetParam().bank_0) + " start " + std::to_string(start));
        check_every_key({GetParam().bank_0, start}, OTHER_NOTES, true);
    }
}

// Zone key 36 + k struck at `key_vel` with `note`, then over `note` held since before it, from
// the player's program; the end state alone (the key held, the note struck once the morph is over
// and held until the pads have reached their level) unless its step is given. Returns that step.
float check_key(ProductRig& rig, ProgramPlayer& start, const ProgramCase& c, int k, int note,
                int key_vel, float end_step = -1.f, bool late_flag = false)
{
    const float own =
        std::max(OwnSteps::get(rig, c.bank_0, c.prog, note), OwnSteps::get(rig, c.bank_0, k, note));
    const int64_t          b0 = TABLE_KEY_AT, b1 = b0 + TABLE_END;
    std::vector<NoteEvent> ev{{b0, 36 + k, TABLE_HOLD, key_vel}, {b0, note, frames(0.5), 96}};
    std::vector<Window>    windows{{b0, b0 + frames(0.7)}};
    int64_t                end = b0 + frames(0.7);
    if (end_step < 0.f)
    {
        ev.push_back({b1, 36 + k, REF_END, 100});
        ev.push_back({b1 + frames(0.3), note, REF_NOTE, 96});
        windows.push_back({b1 + frames(0.3), b1 + REF_END});
        end = b1 + REF_END;
    }
    const std::vector<Heard> h = start.play(ev, end, windows);
    if (end_step < 0.f)
    {
        end_step = h[1].step;
        EXPECT_LT(h[1].peak, 1.f) << "key " << 36 + k << " note " << note << " end state";
    }
    const std::vector<NoteEvent> held_ev{{frames(0.1), note, frames(0.7), 96},
                                         {b0, 36 + k, TABLE_HOLD, key_vel}};
    Heard heard[3] = {h[0], start.play(held_ev, TABLE_END, {{b0, TABLE_END}})[0]};
    if (late_flag)
    {
        // Struck while the morph's dip fades back in and its levels rise.
        const std::vector<NoteEvent> late_ev{{b0, 36 + k, TABLE_HOLD, key_vel},
                                             {b0 + TABLE_LATE, note, frames(0.5), 96}};
        heard[2] = start.play(late_ev, TABLE_END, {{b0, TABLE_END}})[0];
    }
    const float       bound     = std::max(own, end_step) * STEP_SLACK + 1e-3f;
    const char* const how_arr[] = {"with the key", "held from before", "after the key"};
    for (const int how : {0, 1, 2})
    {
        if (how == 2 && !late_flag) { break; }
        EXPECT_LT(heard[how].peak, 1.f)
            << "key " << 36 + k << " note " << note << " " << how_arr[how];
        EXPECT_LE(heard[how].step, bound)
            << "key " << 36 + k << " note " << note << " " << how_arr[how] << ": the programs' own "
            << own << ", the end state's " << end_step;
    }
    return end_step;
}

void ProductMorphTable::check_every_key(const ProgramCase& c, const int (&note_arr)[3],
                                        bool               late_flag)
{
    ProgramPlayer start(_rig, c.bank_0, c.prog, 3);
    for (int k = 0; k < NBR_PROG; ++k)
    {
        const int note     = note_arr[(c.prog + k) % 3];
        float     end_step = -1.f;
        for (const int key_vel : TABLE_KEY_VELS)
        {
            SCOPED_TRACE("zone key at velocity " + std::to_string(key_vel));
            end_step = check_key(_rig, start, c, k, note, key_vel, end_step, late_flag);
        }
    }
}

// The first start of each row; "static_presets_00_03_06_09": its name.
std::vector<ProgramCase> table_rows()
{
    std::vector<ProgramCase> arr;
    for (const ProgramCase& c : all_programs())
    {
        if (c.prog < TABLE_STRIDE) { arr.push_back(c); }
    }
    return arr;
}

std::string table_row_name(const ::testing::TestParamInfo<ProgramCase>& info)
{
    std::string name = info.param.bank_0;
    for (int p = info.param.prog; p < NBR_PROG; p += TABLE_STRIDE)
    {
        name += (p < 10 ? "_0" : "_") + std::to_string(p);
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Starts, ProductMorphTable, ::testing::ValuesIn(table_rows()),
                         table_row_name);
INSTANTIATE_TEST_SUITE_P(Starts, ProductMorphNotes, ::testing::ValuesIn(table_rows()),
                         table_row_name);

// A zone key at velocity 127 (a morph of about 8 ms) on the note where the fault showed (the
// table plays these pairs on others): Harp Pluck to Wind Texture cut a held note's decay short, a
// click; the mono programs to Glass Pad, Harp Pluck, Tine Keys and Acid Bass on high and low
// notes came out louder than either end, a note playing the start's envelope under the target's
// sound, a band's delay gliding up putting its copy onto the attack. (The bands'
// distortion turned on under a note by Comb Pluck to Glide Lead burst too; the slower rise of the
// levels now hides that here, so its unit's test pins it.)
struct FastMorphCase
{
    const char* name;
    int         prog;  // of static_presets
    int         key;
    int         note;
};
const FastMorphCase fast_morph_arr[] = {
    {"HarpPluckToWindTexture", 4, 46, 48}, {"GlideLeadToGlassPad", 6, 37, 84},
    {"GlideLeadToGlassPad90", 6, 37, 90},  {"DeepSubBassToHarpPluck", 8, 40, 84},
    {"GlideLeadToTineKeys", 6, 39, 84},    {"DeepSubBassToTineKeys", 8, 39, 84}};

class ProductFastMorph : public ::testing::TestWithParam<FastMorphCase>
{
protected:
    ProductRig _rig;
};

TEST_P(ProductFastMorph, StaysBelowFullScaleWithoutBursts)
{
    const FastMorphCase c = GetParam();
    const ProgramCase   start_case{"static_presets", c.prog};
    ProgramPlayer       start(_rig, start_case.bank_0, c.prog, 3);
    check_key(_rig, start, start_case, c.key - 36, c.note, 127);
}

INSTANTIATE_TEST_SUITE_P(Pairs, ProductFastMorph, ::testing::ValuesIn(fast_morph_arr),
                         [](const auto& info) { return std::string(info.param.name); });

// A host restoring a program while a zone key's morph runs, slow (key at velocity 40) or fast
// (127: 8 ms, its louder levels rising over 0.2 s): the program it restored is what plays, as in
// an instance where no morph ran. Silk Keys morphing to Wind Texture; Velvet Pad restored.
struct RestoreCase
{
    const char* name;
    int         key_vel;
    double      at;  // s after the key
};
const RestoreCase restore_arr[] = {{"SlowMorph", 40, 0.3}, {"FastMorph", 127, 0.1}};

class ProductRestoreDuringMorph : public ::testing::TestWithParam<RestoreCase>
{
protected:
    ProductRig _rig;
};

TEST_P(ProductRestoreDuringMorph, RestoredProgramPlaysAsLoaded)
{
    const RestoreCase c   = GetParam();
    const int64_t     len = frames(1.2);
    // A chord struck after the restore, held and released.
    const auto play = [&](host::RenderLoop& loop)
    {
        StereoTake    take{size_t(len)};
        const int64_t t0 = loop.get_pos();
        loop.set_client(&take);
        for (const int note : {55, 62, 67})
        {
            loop.add_midi(t0 + frames(0.1), {0x90, uint8_t(note), 100});
            loop.add_midi(t0 + frames(0.9), {0x80, uint8_t(note), 64});
        }
        loop.render_offline(len, host::BlockSchedule::fixed(E2E_BLOCK));
        loop.set_client(nullptr);
        return take;
    };
    host::RenderLoop& ref_loop = make_program_loop(_rig, "static_presets", 0, 3);
    const StereoTake  ref      = play(ref_loop);

    host::RenderLoop& loop = make_program_loop(_rig, "static_presets", 2, 3);
    loop.add_midi(loop.get_pos(), {0x90, 36 + 10, uint8_t(c.key_vel)});
    loop.render_offline(frames(c.at), host::BlockSchedule::fixed(E2E_BLOCK));
    restore_program(loop, "static_presets", 0, 3);
    loop.add_midi(loop.get_pos() + frames(0.05), {0x80, 36 + 10, 64});
    const StereoTake take = play(loop);
    for (const auto& [from, to] :
         {Window{frames(0.15), frames(0.5)}, Window{frames(0.5), frames(0.9)}})
    {
        EXPECT_NEAR(rms_db(take, from, to - from), rms_db(ref, from, to - from), 1.0)
            << "from " << double(from) / E2E_RATE << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(Morphs, ProductRestoreDuringMorph, ::testing::ValuesIn(restore_arr),
                         [](const auto& info) { return std::string(info.param.name); });

// Zone keys struck in quick succession over a held note, from seeded starts: morphs started
// during morphs, releases that morph on to a key still held. Steps are bounded by the
// programs' own and by those of the end states the keys lead to.
class ProductMorphRun : public ::testing::TestWithParam<int>
{
protected:
    ProductRig _rig;
    OwnSteps   _own;
};

TEST_P(ProductMorphRun, KeysInQuickSuccessionStayBelowFullScaleWithoutBursts)
{
    std::mt19937 rng{uint32_t(GetParam())};
    const char*  bank_0 = (GetParam() % 2 == 0) ? "static_presets" : "default_preset_bank";
    const int    prog   = int(rng() % NBR_PROG);
    const int    note   = TABLE_NOTES[rng() % 3];
    std::vector<NoteEvent> ev{{frames(0.1), note, frames(0.7), 96}};
    float                  own = _own.get(_rig, bank_0, prog, note);
    ProgramPlayer          start(_rig, bank_0, prog, 3);
    int64_t                at = TABLE_KEY_AT;
    for (int i = 0; i < 5; ++i)
    {
        const int k = int(rng() % NBR_PROG);
        // The end state a key leads to (the start's samples, the key's settings), on its own.
        const std::vector<NoteEvent> end_ev{{0, 36 + k, REF_END, 100},
                                            {frames(0.3), note, REF_NOTE, 96}};
        own = std::max(own, start.play(end_ev, REF_END, {{frames(0.3), REF_END}})[0].step);
        ev.push_back(
            {at, 36 + k, frames(0.05 + 0.3 * (rng() % 100) / 100.0), int(60 + rng() % 68)});
        own = std::max(own, _own.get(_rig, bank_0, k, note));
        at += frames(0.02 + 0.15 * (rng() % 100) / 100.0);
    }
    const Heard h = start.play(ev, TABLE_END, {{TABLE_KEY_AT, TABLE_END}})[0];
    EXPECT_LT(h.peak, 1.f) << bank_0 << " " << prog << " note " << note;
    std::string keys_txt;
    for (const NoteEvent& e : ev)
    {
        keys_txt += " " + std::to_string(e.key) + "@" + std::to_string(e.at) + "+" +
                    std::to_string(e.len) + "v" + std::to_string(e.vel);
    }
    EXPECT_LE(h.step, own * STEP_SLACK + 1e-3f)
        << bank_0 << " " << prog << ": the programs' and end states' own " << own << "; keys"
        << keys_txt;
}

// A morph's end state: the running program's samples under the target's settings. Each pair of
// programs of a bank, the zone key held so the morph stays there, then one of the factory
// check's eight-key chords at velocity 100: below full scale.
const int END_CHORDS[][8] = {{48, 52, 55, 59, 62, 65, 69, 72},
                             {60, 61, 62, 63, 64, 65, 66, 67},
                             {72, 74, 76, 77, 79, 81, 83, 84}};

class ProductMorphEnd : public ::testing::TestWithParam<ProgramCase>
{
protected:
    ProductRig _rig;
};

TEST_P(ProductMorphEnd, EveryMorphEndsBelowFullScale)
{
    // One key after another, each held through its chord until its morph is over; the next key
    // morphs from there (a release stops a morph, it does not go back).
    const ProgramCase      c   = GetParam();
    const int64_t          seg = frames(1.6);
    std::vector<NoteEvent> ev;
    std::vector<Window>    windows;
    std::vector<int>       keys;
    for (int k = 0; k < NBR_PROG; ++k)
    {
        if (k == c.prog) { continue; }  // the program itself: the factory check's
        const int64_t at = int64_t(keys.size()) * seg;
        ev.push_back({at, 36 + k, frames(1.0), 100});
        for (const int note : END_CHORDS[(c.prog + k) % 3])
        {
            ev.push_back({at + frames(0.35), note, frames(0.6), 100});
        }
        windows.push_back({at + frames(0.35), at + frames(1.0)});
        keys.push_back(k);
    }
    const std::vector<Heard> h =
        play_events(_rig, c.bank_0, c.prog, 3, ev, int64_t(keys.size()) * seg, windows);
    for (size_t i = 0; i < h.size(); ++i) { EXPECT_LT(h[i].peak, 1.f) << "key " << 36 + keys[i]; }
}

INSTANTIATE_TEST_SUITE_P(Starts, ProductMorphEnd, ::testing::ValuesIn(all_programs()),
                         program_case_name);

INSTANTIATE_TEST_SUITE_P(Seeds, ProductMorphRun, ::testing::Range(1, 13));

}  // namespace
