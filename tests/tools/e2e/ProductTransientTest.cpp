// What a musician hears at the edges: the first strike of a render against the same strike later,
// and Malvarin morphs struck over held notes, through the real plug-in bundle. Each table row is
// one instance, its program chosen by a state restore as a host's librarian does it; the
// restored program's samples are loaded by idle ticks before the first rendered frame, so what
// is measured is the engine's own start and not a sample arriving late.
#include "ProductRig.h"
#include "StateEdit.h"
#include "WavFile.h"

#include "support/FactoryChords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using tvx::test::E2E_BLOCK;
using tvx::test::E2E_RATE;
using tvx::test::frames;
using tvx::test::max_step;
using tvx::test::ProductRig;
using tvx::test::StereoTake;

const uint32_t STATE_CHUNK = host::parse_four_cc("VTOC");
constexpr int  NBR_PROG    = 12;
constexpr int  LOAD_TICKS  = 60;

// A saved state restored as a host does it, the zone set as given.
void restore_state(host::RenderLoop& loop, host::StateRecord& state, int zone)
{
    state.set_zone(zone);
    loop.restore_chunk(STATE_CHUNK, state.make_record());
    loop.process(0);
    for (int i = 0; i < LOAD_TICKS; ++i) { loop.tick(); }
}

// The image of the bundle's factory bank `bank_0`.
std::vector<uint8_t> factory_bank(const char* bank_0)
{
    const std::string path =
        std::string(TVX_BUNDLE_DIR) + "/Contents/Resources/vtpb/" + bank_0 + ".vtpb";
    return host::read_bank_file(host::read_whole_file(path, 1 << 24), path);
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
        bank = factory_bank(bank_0);
        state.replace("Bank", bank);
    }
    else if (own_ptr != nullptr) { bank = *own_ptr; }
    state.replace("Sett", host::get_bank_program(bank, prog, "bank").image);
    restore_state(loop, state, zone);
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

    // The next renders start from program prog of the player's bank, as a host's librarian
    // puts another in place.
    void set_program(int prog)
    {
        _prog = prog;
        _state.clear();
    }

    // The state a host saves with the project where the last render ended.
    std::vector<uint8_t> save_state() const { return _loop_ptr->save_chunk(STATE_CHUNK); }
    // The next renders start from `state` with the zone off, as a host reopening that project
    // does; an empty one goes back to the player's program.
    void reopen(std::vector<uint8_t> state) { _state = std::move(state); }

private:
    void settle()
    {
        host::RenderLoop& loop = *_loop_ptr;
        loop.add_midi(loop.get_pos(), {0xB0, 120, 0});  // all sound off
        loop.render_offline(E2E_BLOCK, host::BlockSchedule::fixed(E2E_BLOCK));
        if (_state.empty()) { restore_program(loop, _bank_0, _prog, _zone); }
        else
        {
            host::StateRecord state(_state, "state");
            restore_state(loop, state, -1);
        }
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

    ProductRig&          _rig;
    const char*          _bank_0;
    int                  _prog;
    int                  _zone;
    std::vector<uint8_t> _state;
    host::RenderLoop*    _loop_ptr = nullptr;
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

// A poly program morphed to a mono one (Glide Lead, Sync Lead, Deep Sub Bass) by a zone key at
// velocity 127: the switch of voice mode and polyphony stops every voice in the morph's dip. A
// note struck with the key, 5 ms after it (before the dip) or held from before goes on in the
// mono voice: over 50-300 ms after the key it is at most 6 dB under the end state's own note
// (the key held, the note struck once the morph is over), without a step over the table's
// bound; the note struck with the key had been silent, and so had the one 5 ms after. Each
// render after the first starts only once the one before has fallen silent: no voice hangs.
const FastMorphCase mono_morph_arr[] = {{"HarpPluckToSyncLead", 4, 43, 60},
                                        {"VelvetPadToGlideLead", 0, 42, 62},
                                        {"SilkKeysToDeepSubBass", 2, 44, 48},
                                        {"WindTextureToSyncLead", 10, 43, 72}};

class ProductMorphToMono : public ::testing::TestWithParam<FastMorphCase>
{
protected:
    ProductRig _rig;
};

TEST_P(ProductMorphToMono, NoteStruckWithTheKeyPlaysInTheMonoVoice)
{
    const FastMorphCase          c = GetParam();
    ProgramPlayer                start(_rig, "static_presets", c.prog, 3);
    const int64_t                b0 = TABLE_KEY_AT;
    const Window                 heard_win{b0 + frames(0.05), b0 + frames(0.3)};
    const std::vector<NoteEvent> end_ev{{0, c.key, REF_END, 127}, {b0, c.note, frames(0.5), 96}};
    const std::vector<Heard>     end_h =
        start.play(end_ev, b0 + frames(0.7), {heard_win, {b0, b0 + frames(0.7)}});
    const float own   = std::max(OwnSteps::get(_rig, "static_presets", c.prog, c.note),
                                 OwnSteps::get(_rig, "static_presets", c.key - 36, c.note));
    const float bound = std::max(own, end_h[1].step) * STEP_SLACK + 1e-3f;
    struct Strike
    {
        const char* what;
        int64_t     at;
        int64_t     len;
    };
    for (const Strike& s : {Strike{"with the key", b0, frames(0.5)},
                            Strike{"5 ms after the key", b0 + frames(0.005), frames(0.5)},
                            Strike{"held from before", frames(0.1), frames(0.7)}})
    {
        const std::vector<NoteEvent> ev{{b0, c.key, TABLE_HOLD, 127}, {s.at, c.note, s.len, 96}};
        const std::vector<Heard>     h = start.play(ev, TABLE_END, {heard_win, {b0, TABLE_END}});
        EXPECT_GT(h[0].peak, end_h[0].peak * 0.5f)
            << s.what << ": the end state's note peaks at " << end_h[0].peak;
        EXPECT_LT(h[1].peak, 1.f) << s.what;
        EXPECT_LE(h[1].step, bound)
            << s.what << ": the programs' own " << own << ", the end state's " << end_h[1].step;
    }
    start.play({}, E2E_BLOCK, {});  // after the last note falls silent
}

INSTANTIATE_TEST_SUITE_P(Pairs, ProductMorphToMono, ::testing::ValuesIn(mono_morph_arr),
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
// programs of a bank: the zone key held until its morph is over, then one of the factory check's
// eight-key chords at velocity 100, below full scale. The state saved there (as a morph's sound)
// is reopened with the zone off, as a host reopens the project, and the match is measured against
// the same end state without it (the target's own master volume):
// - the factory check's chord, held as it was live, and two chords where Comb Pluck to Glass Pad
//   went over full scale, held until a pad has reached its level, all at velocity 100, stay
//   below full scale, by the end state's own level or by a guard that takes at most 6 dB off
//   (the saved sound reopens guarded; here it plays unguarded, to show its own level);
// - no end state is lowered more than 10 dB beyond what keeps its peak at -1 dBFS at velocity 127,
//   and the ones the fixed VCA term made 20 dB too quiet stay within 10 dB of their level;
// - it reopens no louder than it played;
// - it and the program itself, fed a loud chord held for seconds, do not grow: no setting makes
//   the voices and effects feed on their own level.
// A morph there and back to the start's own key plays the start as stored: what an end state's
// level takes off, the return gives back.
const int END_CHORDS[][8]  = {{48, 52, 55, 59, 62, 65, 69, 72},
                              {60, 61, 62, 63, 64, 65, 66, 67},
                              {72, 74, 76, 77, 79, 81, 83, 84}};
const int OVER_CHORDS[][8] = {{45, 52, 57, 60, 64, 69, 72, 76}, {57, 60, 64, 67, 69, 72, 76, 79}};
const int64_t END_HOLD     = frames(1.5);  // Glass Pad peaks 4.6 dB higher than at 0.6 s
const int64_t LIVE_WIN     = frames(0.65);

constexpr int LOUD_CHORD[8] = {48, 52, 55, 59, 60, 64, 67, 71};
const int64_t LOUD_WIN      = frames(0.25);
constexpr int NBR_LOUD_WIN  = 12;
const int64_t LOUD_LEN      = NBR_LOUD_WIN * LOUD_WIN;
const int64_t OWN_LOUD_AT   = frames(1.0);

// How far a reopened end state may be louder than it played live.
constexpr float GUARD_MAX_DB = 3.f;
// The morph guard's ceiling and the most it may take off a reopened end state.
constexpr float GUARD_CEIL_DB  = -0.5f;
constexpr float GUARD_TAKES_DB = 6.f;
// How much more than keeping its peak at -1 dBFS at velocity 127 needs an end state may be lowered.
constexpr float LOWER_SLACK_DB = 10.f;
// A return plays the program's own values; the LFOs and the noise run on from where the morph
// left them (Wind Texture's peak moves 1 dB), where a level kept from the end state takes 3 dB
// or more.
constexpr float RETURN_TOL_DB = 1.5f;

// A saved morph's sound: bit 30 of its current program's flags word.
constexpr uint32_t MORPH_SOUND_FLAG = 1u << 30;
// The master volume: host parameter 630, linear 0..10 on the curve 10 (1000^n - 1) / 999; after
// it only the output limiter (host parameter 631, on from 0.01) and the guard.
constexpr int   MASTER_VOL     = 630;
constexpr int   LIMITER_AMOUNT = 631;
constexpr float LIMITER_ON     = 0.01f;

// A program image (StateEdit.h): flags word, name field, values, each big-endian.
uint32_t image_flags(const std::vector<uint8_t>& img)
{
    return uint32_t(img.at(0)) << 24 | uint32_t(img.at(1)) << 16 | uint32_t(img.at(2)) << 8 |
           uint32_t(img.at(3));
}
void set_image_flags(std::vector<uint8_t>& img, uint32_t flags)
{
    for (size_t b = 0; b < 4; ++b) { img.at(b) = uint8_t(flags >> (24 - 8 * b)); }
}
float image_value(const std::vector<uint8_t>& img, int index)
{
    const size_t pos  = 12 + size_t(img.at(4) << 8 | img.at(5)) + 4 * size_t(index);
    uint32_t     bits = 0;
    for (size_t b = 0; b < 4; ++b) { bits = bits << 8 | img.at(pos + b); }
    float val = 0.f;
    std::memcpy(&val, &bits, 4);
    return val;
}
double master_vol_db(float n) { return 20.0 * std::log10(10.0 * (std::pow(1000.0, n) - 1) / 999); }

// The end states the fixed VCA term lowered most: Silk Keys to Acid Bass, Sync Lead and Comb
// Pluck, Deep Sub Bass to Glass Pad, Tine Keys and Wind Texture (static_presets).
bool is_vca_row(const char* bank_0, int start, int key)
{
    if (std::string(bank_0) != "static_presets") { return false; }
    return (start == 2 && (key == 9 || key == 7 || key == 5)) ||
           (start == 8 && (key == 1 || key == 3 || key == 10));
}

class ProductMorphEnd : public ::testing::TestWithParam<ProgramCase>
{
protected:
    void check_start(ProgramPlayer& player, const ProgramCase& c, const std::vector<uint8_t>& bank);

    ProductRig _rig;
};

// The chord's events at velocity `vel`, from `at`, held `len`.
void add_chord(std::vector<NoteEvent>& ev, const int (&chord)[8], int64_t at, int64_t len, int vel)
{
    for (const int note : chord) { ev.push_back({at, note, len, vel}); }
}

// The loud chord held from `at`, its peak per quarter second: an attack at most doubles from
// one window to the next, a sound that feeds on its own level multiplies (the voices' cross
// products went up 23 dB in one); once the factory programs' attacks are over (0.5 to 1 s) no
// window is louder than those by more than a few dB.
constexpr float LOUD_RISE_DB   = 12.f;
constexpr float LOUD_STEADY_DB = 6.f;
void            check_loud_chord(const std::vector<Heard>& h, size_t first, const std::string& what)
{
    std::string txt;
    for (size_t i = first; i < h.size(); ++i) { txt += " " + std::to_string(h[i].peak); }
    const auto db = [](float a, float b)
    { return 20.f * std::log10(std::max(a, 1e-9f) / std::max(b, 1e-9f)); };
    for (size_t i = first + 1; i < h.size(); ++i)
    {
        EXPECT_LE(db(h[i].peak, h[i - 1].peak), LOUD_RISE_DB)
            << what << ", window " << i - first << ":" << txt;
    }
    const float settled = std::max(h[first + 2].peak, h[first + 3].peak);
    for (size_t i = first + 4; i < h.size(); ++i)
    {
        EXPECT_LE(db(h[i].peak, settled), LOUD_STEADY_DB)
            << what << ", window " << i - first << ":" << txt;
    }
}

std::vector<Window> loud_windows(int64_t at)
{
    std::vector<Window> arr;
    for (int i = 0; i < NBR_LOUD_WIN; ++i)
    {
        arr.push_back({at + i * LOUD_WIN, at + (i + 1) * LOUD_WIN});
    }
    return arr;
}

float db_of(float peak) { return 20.f * std::log10(std::max(peak, 1e-9f)); }

void ProductMorphEnd::check_start(ProgramPlayer& player, const ProgramCase& c,
                                  const std::vector<uint8_t>& bank)
{
    // The program itself: the chord a return is measured against, then the loud chord.
    const int(&own_chord)[8] = END_CHORDS[0];
    Heard own;
    {
        std::vector<NoteEvent> ev;
        add_chord(ev, own_chord, 0, frames(0.6), 100);
        add_chord(ev, LOUD_CHORD, OWN_LOUD_AT, LOUD_LEN, 127);
        std::vector<Window> windows = loud_windows(OWN_LOUD_AT);
        windows.insert(windows.begin(), {0, frames(0.65)});
        const std::vector<Heard> h = player.play(ev, OWN_LOUD_AT + LOUD_LEN, windows);
        own                        = h[0];
        check_loud_chord(h, 1, "the program itself");
    }
    for (int k = 0; k < NBR_PROG; ++k)
    {
        if (k == c.prog) { continue; }  // the program itself: the factory check's
        SCOPED_TRACE("key " + std::to_string(36 + k));
        const int(&chord)[8] = END_CHORDS[(c.prog + k) % 3];
        std::vector<NoteEvent> ev{{0, 36 + k, frames(1.0), 100}};
        add_chord(ev, chord, frames(0.35), frames(0.6), 100);
        const Heard live = player.play(ev, frames(1.0), {{frames(0.35), frames(1.0)}})[0];
        EXPECT_LT(live.peak, 1.f);

        host::StateRecord          saved(player.save_state(), "state");
        std::vector<uint8_t>       sett = *saved.find("Sett");
        const std::vector<uint8_t> tgt  = host::get_bank_program(bank, k, "bank").image;
        EXPECT_EQ(image_flags(sett) & MORPH_SOUND_FLAG, MORPH_SOUND_FLAG) << "saved unmarked";
        const double lowered_db = master_vol_db(image_value(tgt, MASTER_VOL)) -
                                  master_vol_db(image_value(sett, MASTER_VOL));
        // Its own level: unmarked, it reopens unguarded.
        set_image_flags(sett, image_flags(sett) & ~MORPH_SOUND_FLAG);
        saved.replace("Sett", sett);
        player.reopen(saved.make_record());
        ev.clear();
        // The live chord first, as it played, then the others one after another.
        add_chord(ev, chord, 0, frames(0.6), 100);
        std::vector<Window> windows{{0, LIVE_WIN}};
        int64_t             at = LIVE_WIN;
        for (const auto& over : OVER_CHORDS)
        {
            add_chord(ev, over, at, END_HOLD, 100);
            windows.push_back({at, at + END_HOLD});
            at += END_HOLD;
        }
        add_chord(ev, LOUD_CHORD, at, LOUD_LEN, 127);
        const std::vector<Window> loud = loud_windows(at);
        windows.insert(windows.end(), loud.begin(), loud.end());
        const std::vector<Heard> h = player.play(ev, at + LOUD_LEN, windows);
        player.reopen({});

        const char* const chord_arr[] = {"the factory check's", "45-76", "57-79"};
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_LE(db_of(h[i].peak), GUARD_CEIL_DB + GUARD_TAKES_DB)
                << "the guard takes more than " << GUARD_TAKES_DB << " dB off chord "
                << chord_arr[i] << ": " << db_of(h[i].peak) << " dBFS, lowered " << lowered_db;
        }
        // Reopened as it played: guarded, it is held where the live chord was.
        const float reopened_db = std::min(db_of(h[0].peak), GUARD_CEIL_DB);
        EXPECT_LE(reopened_db - db_of(live.peak), GUARD_MAX_DB)
            << "live " << live.peak << ", reopened " << h[0].peak;
        check_loud_chord(h, 3, "reopened after key " + std::to_string(36 + k));

        // Without the match its peak at velocity 127 is louder by the master volume's difference,
        // which only the output limiter can lessen: with it on, this one's own peak is what that
        // needs at least.
        float loud_peak = 0.f;
        for (size_t i = 3; i < h.size(); ++i) { loud_peak = std::max(loud_peak, h[i].peak); }
        const bool   limited = image_value(tgt, LIMITER_AMOUNT) >= LIMITER_ON;
        const double need_db =
            std::max(0.0, double(db_of(loud_peak)) + (limited ? 0.0 : lowered_db) + 1.0);
        EXPECT_LE(lowered_db, need_db + LOWER_SLACK_DB)
            << "lowered " << lowered_db << " dB where keeping -1 dBFS at velocity 127 needs "
            << need_db;
        if (is_vca_row(c.bank_0, c.prog, k))
        {
            EXPECT_LE(lowered_db, LOWER_SLACK_DB) << "lowered " << lowered_db << " dB";
        }
    }
    // There and back, through the program with the quietest samples of static_presets (Velvet
    // Pad's end states are lowered the most), against the chord alone.
    const int              via = (c.prog == 0) ? 11 : 0;
    std::vector<NoteEvent> ev{{0, 36 + via, frames(0.5), 100},
                              {frames(0.5), 36 + c.prog, frames(0.5), 100}};
    add_chord(ev, own_chord, frames(1.0), frames(0.6), 100);
    const Heard back = player.play(ev, frames(1.65), {{frames(1.0), frames(1.65)}})[0];
    EXPECT_NEAR(20.f * std::log10(back.peak / own.peak), 0.f, RETURN_TOL_DB)
        << "back from key " << 36 + via << ": " << back.peak << ", the program alone " << own.peak;
}

TEST_P(ProductMorphEnd, EveryMorphEndsBelowFullScaleAndNoStateRunsAway)
{
    const std::vector<uint8_t> bank = factory_bank(GetParam().bank_0);
    ProgramPlayer              player(_rig, GetParam().bank_0, GetParam().prog, 3);
    for (int start = GetParam().prog; start < NBR_PROG; start += TABLE_STRIDE)
    {
        SCOPED_TRACE(std::string(GetParam().bank_0) + " start " + std::to_string(start));
        player.set_program(start);
        check_start(player, {GetParam().bank_0, start}, bank);
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, ProductMorphEnd, ::testing::ValuesIn(table_rows()),
                         table_row_name);

// Saved before a note was played, a morph's sound has only the estimate in its values: Silk Keys
// to Surf Drift (the organ's harmonics in the combs, the loudest end state) plays over full scale
// on its own. Reopened it is a morph's sound, and the guard holds it; a program a librarian puts
// in place over that state is a program as stored, unguarded (Tine Keys goes over at velocity
// 127 on its own).
TEST(ProductMorphSaved, AMorphSavedBeforeANoteReopensGuarded)
{
    ProductRig    rig;
    ProgramPlayer player(rig, "static_presets", 2, 3);
    player.play({{0, 36 + 11, frames(0.5), 100}}, frames(0.5), {});
    host::StateRecord    saved(player.save_state(), "state");
    std::vector<uint8_t> sett = *saved.find("Sett");
    ASSERT_EQ(image_flags(sett) & MORPH_SOUND_FLAG, MORPH_SOUND_FLAG);
    const auto play = [&](const std::vector<uint8_t>& state, const int (&chord)[8], int vel)
    {
        player.reopen(state);
        std::vector<NoteEvent> ev;
        add_chord(ev, chord, 0, END_HOLD, vel);
        return player.play(ev, END_HOLD, {{0, END_HOLD}})[0].peak;
    };
    const float guarded = play(saved.make_record(), OVER_CHORDS[1], 100);
    set_image_flags(sett, image_flags(sett) & ~MORPH_SOUND_FLAG);
    host::StateRecord unmarked = saved;
    unmarked.replace("Sett", sett);
    const float own = play(unmarked.make_record(), OVER_CHORDS[1], 100);
    EXPECT_LE(db_of(guarded), GUARD_CEIL_DB + 0.01f) << "on its own " << db_of(own) << " dBFS";
    EXPECT_GT(db_of(own), GUARD_CEIL_DB) << "nothing for the guard to hold";

    host::StateRecord librarian = saved;
    librarian.replace("Sett",
                      host::get_bank_program(factory_bank("static_presets"), 3, "bank").image);
    constexpr int SPREAD[8] = {48, 55, 60, 64, 67, 72, 76, 79};
    EXPECT_GT(db_of(play(librarian.make_record(), SPREAD, 127)), GUARD_CEIL_DB + 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ProductMorphRun, ::testing::Range(1, 13));

}  // namespace

// The first notes after a program is put in place, as a host does it: restored by program into a
// fresh instance (as tvx-host --bank/--program), by a state saved from that program (a reopened
// project), and by a restore in the middle of a song after another program played (its samples
// loaded before the next block). A note and an eight-key chord struck at the frame the program
// takes over sound as the same strike later: the first millisecond's peak and the first 10 ms of
// the waveform differ from the nearest of three later strikes no more than the later strikes
// differ among themselves (their LFOs and noise run on), with a slack of 1.5 dB (peak) and 4 dB
// (waveform: three strikes show only part of what a slow LFO makes strikes differ by; two of
// Hard Rain's strikes 6.5 s apart differ by -7 dB, three 2.5 s apart by -12 dB at most). A
// setting that glides there from the program before, a voice mode taken after the notes or a
// gain that starts where silence would not leave it shows as a burst, a click or a missing
// attack in the first milliseconds (the first 10 ms of Harp Pluck's note were -9 dB off). The
// chords stay below -1 dBFS.
enum class PutInPlace
{
    PROGRAM,
    CHUNK,
    MID_SONG
};

struct FirstNotesCase
{
    ProgramCase prog;
    PutInPlace  how;
};

std::vector<FirstNotesCase> first_notes_cases()
{
    std::vector<FirstNotesCase> arr;
    for (const ProgramCase& p : all_programs())
    {
        for (PutInPlace how : {PutInPlace::PROGRAM, PutInPlace::CHUNK, PutInPlace::MID_SONG})
        {
            arr.push_back({p, how});
        }
    }
    return arr;
}

std::string first_notes_name(const ::testing::TestParamInfo<FirstNotesCase>& info)
{
    static const char* const how_arr[] = {"program", "chunk", "mid_song"};
    char                     txt_0[80] = {};
    std::snprintf(txt_0, sizeof(txt_0), "%s_%02d_%s", info.param.prog.bank_0, info.param.prog.prog,
                  how_arr[int(info.param.how)]);
    return txt_0;
}

// Peak of the first millisecond in dBFS, -50 at least: a pad's first millisecond further down
// is not heard, however its LFOs move it.
double first_ms_peak_db(const StereoTake& t, int64_t at)
{
    const float p = tvx::test::peak_of(t, size_t(at), size_t(at + frames(0.001)));
    return std::max(-50.0, 20.0 * std::log10(std::max(p, 1e-9f)));
}

// Energy of the difference of two strikes over their first `len` frames, against the second's,
// in dB: strike `a` of take `x`, strike `b` of take `y`.
double wave_error_db(const StereoTake& x, int64_t a, const StereoTake& y, int64_t b, int64_t len)
{
    double diff = 0;
    double ref  = 0;
    for (int64_t i = 0; i < len; ++i)
    {
        const size_t k  = size_t(a + i);
        const size_t m  = size_t(b + i);
        const double dl = double(x._l[k]) - y._l[m];
        const double dr = double(x._r[k]) - y._r[m];
        diff += dl * dl + dr * dr;
        ref += double(y._l[m]) * y._l[m] + double(y._r[m]) * y._r[m];
    }
    return (ref <= 0) ? 0.0 : 10.0 * std::log10(std::max(diff, 1e-30) / ref);
}

double wave_error_db(const StereoTake& t, int64_t a, int64_t b, int64_t len)
{
    return wave_error_db(t, a, t, b, len);
}

class ProductFirstNotes : public ::testing::TestWithParam<FirstNotesCase>
{
protected:
    // A loop whose next block takes the program: `start` frames on for MID_SONG, after another
    // program has played a chord that is over by then.
    host::RenderLoop& put_in_place(const FirstNotesCase& c, int64_t start, StereoTake& take);

    ProductRig _rig;
};

host::RenderLoop& ProductFirstNotes::put_in_place(const FirstNotesCase& c, int64_t start,
                                                  StereoTake& take)
{
    if (c.how == PutInPlace::PROGRAM)
    {
        host::RenderLoop& loop = make_program_loop(_rig, c.prog.bank_0, c.prog.prog, -1, 0);
        loop.set_client(&take);
        return loop;
    }
    // The program's state as a host saved it, from another instance.
    host::RenderLoop&          saver = make_program_loop(_rig, c.prog.bank_0, c.prog.prog, -1, 0);
    const std::vector<uint8_t> state = saver.save_chunk(STATE_CHUNK);
    _rig.close_loop(saver);
    if (c.how == PutInPlace::CHUNK)
    {
        host::RenderLoop& loop = _rig.make_loop(E2E_BLOCK, 0);
        loop.restore_chunk(STATE_CHUNK, state);
        EXPECT_TRUE(loop.pre_roll(ProductRig::PREROLL_TICKS, 30.0));
        loop.set_client(&take);
        return loop;
    }
    const int         other = (c.prog.prog + 1) % NBR_PROG;
    host::RenderLoop& loop  = make_program_loop(_rig, c.prog.bank_0, other, -1, 0);
    loop.set_client(&take);
    for (const int key : {48, 55, 60, 64})
    {
        loop.add_midi(0, {0x90, uint8_t(key), 100});
        loop.add_midi(frames(0.3), {0x80, uint8_t(key), 64});
    }
    loop.render_offline(start, host::BlockSchedule::fixed(E2E_BLOCK));
    loop.restore_chunk(STATE_CHUNK, state);
    // A block of no frames sends the program's sample requests and the host's idle passes
    // load them before the next block: a sample that comes late is not what is measured here.
    loop.process(0);
    EXPECT_TRUE(loop.pre_roll(ProductRig::PREROLL_TICKS, 30.0));
    return loop;
}

TEST_P(ProductFirstNotes, StrikeAtTheFirstFrameSoundsAsLater)
{
    const FirstNotesCase c = GetParam();
    const bool           bass_flag =
        std::string(c.prog.bank_0) == "static_presets" && c.prog.prog >= 8 && c.prog.prog <= 9;
    const int     root      = bass_flag ? 36 : 60;
    const int     nbr_later = 3;
    const int64_t gap       = frames(2.5);  // releases are over by then, nearly all echoes
    // A whole number of blocks: the host's restore comes between two.
    const int64_t start = (c.how == PutInPlace::MID_SONG) ? gap / E2E_BLOCK * E2E_BLOCK : 0;
    const int64_t end   = start + (nbr_later + 1) * gap;
    const int64_t win   = frames(0.01);
    for (const std::vector<int>& keys :
         {std::vector<int>{root}, std::vector<int>{29, 33, 36, 40, 41, 45, 48, 52}})
    {
        StereoTake        take{size_t(end)};
        host::RenderLoop& loop = put_in_place(c, start, take);
        for (int64_t at = start; at < end; at += gap)
        {
            for (const int key : keys)
            {
                loop.add_midi(at, {0x90, uint8_t(key), 100});
                loop.add_midi(at + frames(0.2), {0x80, uint8_t(key), 64});
            }
        }
        loop.render_offline(end - start, host::BlockSchedule::fixed(E2E_BLOCK));
        ASSERT_EQ(int64_t(take._l.size()), end);

        const std::string what = std::string(c.prog.bank_0) + " " + std::to_string(c.prog.prog) +
                                 ", " + std::to_string(keys.size()) + " key(s)";
        double pk_lo = 1e9, pk_hi = -1e9, spread = -1e9, err = 1e9;
        for (int i = 1; i <= nbr_later; ++i)
        {
            const int64_t at = start + i * gap;
            const double  pk = first_ms_peak_db(take, at);
            pk_lo            = std::min(pk_lo, pk);
            pk_hi            = std::max(pk_hi, pk);
            err              = std::min(err, wave_error_db(take, start, at, win));
            for (int k = 1; k <= nbr_later; ++k)
            {
                if (k != i)
                {
                    spread = std::max(spread, wave_error_db(take, start + k * gap, at, win));
                }
            }
        }
        const double pk0 = first_ms_peak_db(take, start);
        EXPECT_GT(tvx::test::peak_of(take, size_t(start + gap), size_t(start + gap + frames(0.2))),
                  1e-3f)
            << what;
        // Three strikes see only part of the range an LFO sweeps: as much again on either side.
        const double pk_tol = 1.5 + (pk_hi - pk_lo);
        EXPECT_GE(pk0, pk_lo - pk_tol) << what << ": later " << pk_lo << " to " << pk_hi;
        EXPECT_LE(pk0, pk_hi + pk_tol) << what << ": later " << pk_lo << " to " << pk_hi;
        EXPECT_LE(err, std::max(-18.0, spread + 4.0))
            << what << ": first 10 ms " << err
            << " dB off the nearest later strike; they differ by " << spread << " dB at most";
        if (keys.size() == 8)
        {
            EXPECT_LT(tvx::test::peak_of(take, size_t(start), size_t(start + frames(0.2))), 0.891f)
                << what << ": above -1 dBFS";
        }
        _rig.close_loop(loop);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProductFirstNotes, ::testing::ValuesIn(first_notes_cases()),
                         first_notes_name);

// The mono programs: a chord struck at the first frame after the program is put in place plays
// as the same chord a tick (64 frames) later in another fresh instance: one voice, its glide
// from the first key to the last, not a burst of several voices cut short by the voice mode
// coming after them. Over 300 ms the two renders differ by -30 dB or less.
// A table whose rows each play on fresh instances of their own rig.
template <class Row> class RigTable : public ::testing::TestWithParam<Row>
{
protected:
    ProductRig _rig{};
};

class ProductMonoChord : public RigTable<int>
{
};

TEST_P(ProductMonoChord, ChordAtTheFirstFrameGlidesAsOneLater)
{
    const int                                prog  = GetParam();
    const int64_t                            len   = frames(0.3);
    const int64_t                            later = 64;
    std::vector<std::unique_ptr<StereoTake>> takes;
    for (const int64_t at : {int64_t(0), later})
    {
        host::RenderLoop& loop = make_program_loop(_rig, "static_presets", prog, -1, 0);
        takes.push_back(std::make_unique<StereoTake>(size_t(at + len)));
        loop.set_client(takes.back().get());
        for (const int key : {36, 43, 48, 52})
        {
            loop.add_midi(at, {0x90, uint8_t(key), 100});
            loop.add_midi(at + frames(0.2), {0x80, uint8_t(key), 64});
        }
        loop.render_offline(at + len, host::BlockSchedule::fixed(E2E_BLOCK));
        ASSERT_EQ(int64_t(takes.back()->_l.size()), at + len);
        _rig.close_loop(loop);
    }
    const double err = wave_error_db(*takes[0], 0, *takes[1], later, len);
    EXPECT_LT(err, -30.0) << "static_presets " << prog;
}

// Glide Lead, Sync Lead, Deep Sub Bass, Acid Bass: polyphony 1.
INSTANTIATE_TEST_SUITE_P(MonoPrograms, ProductMonoChord, ::testing::Range(6, 10));

// The factory check's twelve eight-key chords at velocity 100, each struck at the first frame
// of a fresh instance that a host has just given the program: below -1 dBFS over the strike,
// as the check finds them struck later. A chord struck into settings still gliding from the
// instance's first program had burst (Silk Keys' low open chord reached -0.64 dBFS).
class ProductFirstChords : public RigTable<ProgramCase>
{
};

TEST_P(ProductFirstChords, FactoryChordsAtTheFirstFrameLeaveHeadroom)
{
    const ProgramCase c   = GetParam();
    const int64_t     len = frames(0.25);
    for (const tvx::test::FactoryChord& chord : tvx::test::FACTORY_CHORDS)
    {
        host::RenderLoop& loop = make_program_loop(_rig, c.bank_0, c.prog, -1, 0);
        StereoTake        take{size_t(len)};
        loop.set_client(&take);
        for (const int key : chord._note_arr) { loop.add_midi(0, {0x90, uint8_t(key), 100}); }
        loop.render_offline(len, host::BlockSchedule::fixed(E2E_BLOCK));
        ASSERT_EQ(int64_t(take._l.size()), len);
        EXPECT_LT(tvx::test::peak_of(take, 0, size_t(len)), 0.891f)
            << c.bank_0 << " " << c.prog << ", " << chord._name_0 << ": above -1 dBFS";
        _rig.close_loop(loop);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProductFirstChords, ::testing::ValuesIn(all_programs()),
                         program_case_name);
