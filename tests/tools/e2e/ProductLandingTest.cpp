// A program put in place while a musician plays, through the real bundle: a Malvarin "Morphing
// Back&Forth" gesture that a host's restore interrupts.
#include "ProductRig.h"
#include "StateEdit.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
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

constexpr int    LOUD_CHORD[]  = {48, 52, 55, 59, 60, 64, 67, 71};
constexpr int    GESTURE_VEL[] = {100, 127};
const int64_t    GESTURE_CHORD = frames(3.0);  // the way back is over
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
    const GestureCase& c   = GetParam();
    const int64_t      end = GESTURE_CHORD + CHORD_LEN;
    for (const int vel : GESTURE_VEL)
    {
        float peak[2] = {};  // the program put in place alone, after the gesture
        for (const bool gesture_flag : {false, true})
        {
            host::RenderLoop& loop =
                make_program_loop(_rig, gesture_flag ? c.from : c.put, ZONE, MODE_BACK_FORTH);
            StereoTake take{size_t(end)};
            loop.set_client(&take);
            add_chord(loop, GESTURE_CHORD, vel);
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
            peak[gesture_flag] = tvx::test::peak_of(take, size_t(GESTURE_CHORD), size_t(end));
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
