// A program put in place while notes sound, through the real bundle as a musician meets it: a
// host restoring a state under a held chord (its preset menu, a project's program automation), a
// MIDI program change that the settings' program-change map turns into a bank file, and a
// Malvarin "Morphing Back&Forth" gesture that a restore interrupts.
#include "ProductRig.h"
#include "StateEdit.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using tvx::test::E2E_BLOCK;
using tvx::test::frames;
using tvx::test::ProductRig;
using tvx::test::StereoTake;

const uint32_t STATE_CHUNK = host::parse_four_cc("VTOC");
constexpr int  LOAD_TICKS  = 60;

double rms_db(const StereoTake& t, int64_t from, int64_t to)
{
    return tvx::test::rms_db(t, size_t(from), size_t(to));
}

double db(float a, float b) { return 20.0 * std::log10(double(a) / double(b)); }

std::string bank_path(const char* bank_0)
{
    return std::string(TVX_BUNDLE_DIR) + "/Contents/Resources/vtpb/" + bank_0 + ".vtpb";
}

struct Program
{
    const char* bank_0;
    int         prog;
};

constexpr Program VELVET_PAD{"static_presets", 0};
constexpr Program GLASS_PAD{"static_presets", 1};
constexpr Program SILK_KEYS{"static_presets", 2};
constexpr Program TINE_KEYS{"static_presets", 3};
constexpr Program SURF_DRIFT{"static_presets", 11};
constexpr Program HARD_RAIN{"default_preset_bank", 8};

// Malvarin settings as the state image lays them out: the oversampling byte, the mode (rounded,
// big-endian).
constexpr size_t MALV_POS_OVRSPL = 4;
constexpr size_t MALV_POS_MODE   = 8;
constexpr int    MODE_BACK_FORTH = 1;  // "Morphing Back&Forth"

// The loop's state with program p of its factory bank in place, as a host's librarian writes it;
// zone -1 off, else the octave of the Malvarin keys; the Malvarin mode; the oversampling factor.
std::vector<uint8_t> program_state(host::RenderLoop& loop, Program p, int zone, int mode = 0,
                                   int ovrspl = 1)
{
    host::StateRecord          state(loop.save_chunk(STATE_CHUNK), "state");
    const std::vector<uint8_t> bank =
        host::read_bank_file(host::read_whole_file(bank_path(p.bank_0), 1 << 24), p.bank_0);
    state.replace("Bank", bank);
    state.replace("Sett", host::get_bank_program(bank, p.prog, "bank").image);
    state.set_zone(zone);
    std::vector<uint8_t> malv = *state.find("Malv");
    malv[MALV_POS_OVRSPL]     = uint8_t(ovrspl);
    malv[MALV_POS_MODE]       = 0;
    malv[MALV_POS_MODE + 1]   = uint8_t(mode);
    state.replace("Malv", std::move(malv));
    return state.make_record();
}

// A fresh instance given program p before it plays, its samples loaded.
host::RenderLoop& make_program_loop(ProductRig& rig, Program p, int zone, int mode = 0)
{
    host::RenderLoop& loop = rig.make_loop();
    loop.restore_chunk(STATE_CHUNK, program_state(loop, p, zone, mode));
    loop.process(0);
    for (int i = 0; i < LOAD_TICKS; ++i) { loop.tick(); }
    return loop;
}

void write_file(const std::string& path, const std::string& data)
{
    std::ofstream f(path, std::ios::binary);
    f.write(data.data(), std::streamsize(data.size()));
    ASSERT_TRUE(f.good()) << path;
}

// Instances made from here on load, as they start, a settings file whose program-change map
// sends MIDI program `prog` to the bank file at `path`, as a user who chose "load the latest
// settings at start" has it: the settings file, and the key store's node (a count, then each key
// and value with its length, in the machine's order; the names in lower case) naming it.
void map_program_change(ProductRig& rig, int prog, const std::string& path)
{
    const std::string settings = rig.get_path() + "/map.cfg.txt";
    write_file(settings, "Tessaron_VX_config_section =\n{\n   version = 1.23\n"
                         "   prog_change_to_metapatch_file =\n   {\n      " +
                             std::to_string(prog) + " = \"" + path + "\"\n   }\n}\n");
    std::string node = rig.get_path() + "/config";
    for (const char* sub : {"/Vantrel", "/Tessaron VX", "/Autoload"})
    {
        node += sub;
        ::mkdir(node.c_str(), 0700);
    }
    std::string keys;
    const auto  add = [&keys](const std::string& txt)
    {
        const int32_t len = int32_t(txt.size());
        keys.append(reinterpret_cast<const char*>(&len), sizeof(len));
        keys += txt;
    };
    const int32_t nbr_key = 2;
    keys.append(reinterpret_cast<const char*>(&nbr_key), sizeof(nbr_key));
    add("latestconfigautoload");
    add("1");
    add("latestconfigfile");
    add(settings);
    write_file(node + "/#keys_macho_intel", keys);
}

// Velvet Pad or Silk Keys holding a chord; a host's restore between two blocks or a MIDI program
// change at CHANGE_AT. A program that lands under sounding notes fades the output out, changes
// in the silence and fades back in (with nothing sounding it lands at once: the first-notes
// tables). Before, a restore stopped every voice with a click (the oversampling factor it sets
// counted as a change even when the same) and the keys held never came back; a program change
// cut the output from 0.17 to 0 in one sample (a band filter of another type started from
// cleared memory) and then built the new sound up over 3-10 ms.
enum class Change
{
    RESTORE,
    PROGRAM_CHANGE
};

struct LandingCase
{
    const char* name_0;
    Program     start;
    Change      how;
    Program     put;  // restored, or program 0 of the bank file the program change loads
    int         ovrspl = 1;
};

const LandingCase landing_arr[] = {
    {"RestoreTheProgramThatPlays", VELVET_PAD, Change::RESTORE, VELVET_PAD},
    {"RestoreAnotherProgram", VELVET_PAD, Change::RESTORE, GLASS_PAD},
    {"RestoreAProgramOfTheOtherBank", VELVET_PAD, Change::RESTORE, HARD_RAIN},
    {"RestoreWithOversampling", VELVET_PAD, Change::RESTORE, VELVET_PAD, 2},
    {"ProgramChangeToTheOtherBank", VELVET_PAD, Change::PROGRAM_CHANGE, {"default_preset_bank", 0}},
    {"ProgramChangeToAnotherProgram", SILK_KEYS, Change::PROGRAM_CHANGE, VELVET_PAD},
};

constexpr int     CHORD[]   = {48, 55, 60, 64};
const int64_t     CHORD_AT  = frames(0.2);
const int64_t     CHANGE_AT = 258 * E2E_BLOCK;  // 1.5 s
const int64_t     LAND_WIN  = frames(0.1);      // a program change lands a few idle ticks later
const int64_t     SETTLED   = frames(0.3);
const int64_t     LATER     = frames(1.0);
const int64_t     LAND_END  = CHANGE_AT + frames(1.3);
constexpr float   STEP_TOL  = 1.5f;
constexpr double  HEARD_DB  = -40.0;
constexpr double  SAME_TOL  = 3.0;
constexpr uint8_t MAPPED    = 5;  // the program change's number

class ProductLanding : public ::testing::TestWithParam<LandingCase>
{
protected:
    ProductRig _rig;
};

TEST_P(ProductLanding, HeldChordGoesOnWithoutAClick)
{
    const LandingCase& c = GetParam();
    if (c.how == Change::PROGRAM_CHANGE)
    {
        map_program_change(_rig, MAPPED, bank_path(c.put.bank_0));
    }
    host::RenderLoop& loop = make_program_loop(_rig, c.start, -1);
    StereoTake        take{size_t(LAND_END)};
    loop.set_client(&take);
    for (const int key : CHORD) { loop.add_midi(CHORD_AT, {0x90, uint8_t(key), 90}); }
    if (c.how == Change::PROGRAM_CHANGE) { loop.add_midi(CHANGE_AT, {0xC0, MAPPED}); }
    loop.render_offline(CHANGE_AT, host::BlockSchedule::fixed(E2E_BLOCK));
    if (c.how == Change::RESTORE)
    {
        loop.restore_chunk(STATE_CHUNK, program_state(loop, c.put, -1, 0, c.ovrspl));
    }
    loop.render_offline(LAND_END - CHANGE_AT, host::BlockSchedule::fixed(E2E_BLOCK));
    ASSERT_EQ(int64_t(take._l.size()), LAND_END);
    // The program change loaded its bank file.
    const host::StateRecord    now(loop.save_chunk(STATE_CHUNK), "state");
    const std::vector<uint8_t> put_bank =
        host::read_bank_file(host::read_whole_file(bank_path(c.put.bank_0), 1 << 24), c.put.bank_0);
    ASSERT_EQ(host::get_bank_program(*now.find("Bank"), 0, "bank").name,
              host::get_bank_program(put_bank, 0, "bank").name);

    // The chord's own steps, on the program before and on the program after.
    const auto step = [&take](int64_t from, int64_t to)
    { return tvx::test::max_step(take, size_t(from), size_t(to)); };
    const float elsewhere =
        std::max(step(CHORD_AT + SETTLED, CHANGE_AT), step(CHANGE_AT + SETTLED, LAND_END));
    const float at_change = step(CHANGE_AT, CHANGE_AT + LAND_WIN);
    EXPECT_LE(at_change, STEP_TOL * elsewhere) << "the chord's own steps: " << elsewhere;
    const double before = rms_db(take, CHANGE_AT - SETTLED, CHANGE_AT);
    const double later  = rms_db(take, CHANGE_AT + LATER, LAND_END);
    EXPECT_GT(later, HEARD_DB) << "the keys held no longer sound";
    if (c.put.bank_0 == c.start.bank_0 && c.put.prog == c.start.prog)
    {
        EXPECT_NEAR(later, before, SAME_TOL);
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, ProductLanding, ::testing::ValuesIn(landing_arr),
                         [](const auto& info) { return std::string(info.param.name_0); });

// "Morphing Back&Forth" (zone keys 36-47): key 40 down at 0 s on the first program; at 0.5 s the
// host restores the second, which ends the morph; key 44 from 0.8 s to 1.2 s while 40 is still
// down; 40 up at 1.2 s. (Or the restore at 0.9 s, both keys down: 44's release morphs to 40's
// program.) The last release comes back to the program put in place at its own
// level: the factory check's chord struck afterwards, at the keys' velocity, peaks as on that
// program alone within 1.5 dB, and below full scale where the program alone does (Tine Keys
// alone peaks +0.6 dBFS on this chord at velocity 127). Before, the release went back to the
// first program's settings over the second's samples, unguarded: Surf Drift then Silk Keys
// peaked +11 dBFS at velocity 100, +17 at 127.
struct GestureCase
{
    const char* name_0;
    Program     from;
    Program     put;
    double      put_at = 0.5;  // s
};

const GestureCase gesture_arr[] = {
    {"SurfDriftThenSilkKeys", SURF_DRIFT, SILK_KEYS},
    {"VelvetPadThenTineKeys", VELVET_PAD, TINE_KEYS},
    {"GlassPadThenSilkKeys", GLASS_PAD, SILK_KEYS},
    {"SurfDriftThenSilkKeysBothKeysHeld", SURF_DRIFT, SILK_KEYS, 0.9}};

constexpr int LOUD_CHORD[]  = {48, 52, 55, 59, 60, 64, 67, 71};
constexpr int GESTURE_VEL[] = {100, 127};
// The way back (about 0.2 s at velocity 100, levels rising over 0.2 s) is over by 2 s; the
// program alone peaks on this chord alike whenever it is struck.
const int64_t    GESTURE_CHORD = frames(2.0);
const int64_t    ALONE_CHORD   = frames(0.1);
const int64_t    CHORD_LEN     = frames(1.0);
constexpr int    ZONE          = 3;
constexpr double LEVEL_TOL     = 1.5;

class ProductBackAndForthPut : public ::testing::TestWithParam<GestureCase>
{
protected:
    ProductRig _rig;
};

// The chord at `at`, held 0.6 s.
void add_chord(host::RenderLoop& loop, int64_t at, int vel)
{
    for (const int key : LOUD_CHORD)
    {
        loop.add_midi(at, {0x90, uint8_t(key), uint8_t(vel)});
        loop.add_midi(at + frames(0.6), {0x80, uint8_t(key), 64});
    }
}

TEST_P(ProductBackAndForthPut, LastReleaseComesBackToTheProgramPutInPlace)
{
    const GestureCase& c = GetParam();
    for (const int vel : GESTURE_VEL)
    {
        float peak[2] = {};  // the program put in place alone, after the gesture
        for (const bool gesture_flag : {false, true})
        {
            host::RenderLoop& loop =
                make_program_loop(_rig, gesture_flag ? c.from : c.put, ZONE, MODE_BACK_FORTH);
            const int64_t chord_at = gesture_flag ? GESTURE_CHORD : ALONE_CHORD;
            const int64_t end      = chord_at + CHORD_LEN;
            StereoTake    take{size_t(end)};
            loop.set_client(&take);
            add_chord(loop, chord_at, vel);
            if (gesture_flag)
            {
                loop.add_midi(0, {0x90, 40, uint8_t(vel)});
                loop.add_midi(frames(0.8), {0x90, 44, uint8_t(vel)});
                loop.add_midi(frames(1.2), {0x80, 44, 64});
                loop.add_midi(frames(1.2), {0x80, 40, 64});
                loop.render_offline(frames(c.put_at) / E2E_BLOCK * E2E_BLOCK,
                                    host::BlockSchedule::fixed(E2E_BLOCK));
                loop.restore_chunk(STATE_CHUNK, program_state(loop, c.put, ZONE, MODE_BACK_FORTH));
            }
            loop.render_offline(end - loop.get_pos(), host::BlockSchedule::fixed(E2E_BLOCK));
            ASSERT_EQ(int64_t(take._l.size()), end);
            peak[gesture_flag] = tvx::test::peak_of(take, size_t(chord_at), size_t(end));
            _rig.close_loop(loop);
        }
        EXPECT_NEAR(db(peak[1], peak[0]), 0.0, LEVEL_TOL)
            << "velocity " << vel << ": " << peak[1] << ", the program alone " << peak[0];
        if (peak[0] < 1.f) { EXPECT_LT(peak[1], 1.f) << "velocity " << vel; }
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, ProductBackAndForthPut, ::testing::ValuesIn(gesture_arr),
                         [](const auto& info) { return std::string(info.param.name_0); });

}  // namespace
