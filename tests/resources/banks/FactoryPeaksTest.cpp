// Headroom of every factory program: eight-key chords and single-note lines at velocity 100,
// played anywhere on the keyboard with voices enough for every key, stay clear of full scale.
// Each program is its own test entry, so the programs spread across the cores.
#include "dsprun/BankSource.h"
#include "dsprun/DspSession.h"
#include "dsprun/ProgramRender.h"
#include "support/FactoryChords.h"
#include "support/TempDir.h"

#include "presets/banks/BankConverter.h"
#include "presets/codec/ZdmPreset.h"
#include "presets/codec/ZdmPresetCodec.h"

#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/VtpbFileOp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace factory_peaks_test
{
namespace
{

using dsprun::ProgramRender;

const char* const bank_name_arr[] = {"static_presets", "default_preset_bank"};
constexpr int     NBR_PROG        = 12;

constexpr double CHORD_PEAK_MAX_DB = -1.0;
constexpr double LINE_PEAK_MAX_DB  = -3.0;
constexpr float  VELO              = ProgramRender::PLAY_VELO;
// Long enough for the slowest attack and a whole period of the slowest LFO (8 beats at 120 BPM).
constexpr float CHORD_S = 5.f;
constexpr float TAIL_S  = 1.f;
// Lets a program's levels settle after it is loaded, as they are before a player's first note.
constexpr float SETTLE_S = 0.2f;

// The zone keys sound as notes here.
using Chord = tvx::test::FactoryChord;
const auto& chord_arr = tvx::test::FACTORY_CHORDS;

// A chord's peak depends on where it falls in modulation that runs on its own: the engine's
// 64-frame ticks (they start again at each note and each host block) and the LFOs' phases. The
// first-touch and held renders strike at the start of a tick; these strike in the same instance
// at other places in a tick and other LFO phases. The held renders cover the LFOs over a whole
// hold, so these hold through the strike only, then let the release fade.
constexpr long  TICK          = 64;
constexpr float STRUCK_HOLD_S = 0.3f;
constexpr float STRUCK_TAIL_S = 0.7f;
struct Strike
{
    float _after_s;  // about
    long  _in_tick;  // frames into a tick
};
const Strike strike_arr[] = {{0.15f, 16}, {0.5f, 32}, {0.85f, 48}, {1.2f, 8}, {1.55f, 56}};

float strike_s(const Strike& st)
{
    const long frame = long(st._after_s * ProgramRender::FS) / TICK * TICK + st._in_tick;
    // Half a frame on, so that rounding keeps the note on its frame.
    return (float(frame) + 0.5f) / ProgramRender::FS;
}

// A bass line's steps from the bottom of the range, and a melody's down from its top.
constexpr int up_arr[]   = {0, 12, 7, 3, 0, 10, 5, 12, 0, 15, 7, 19, 12, 24, 17, 0};
constexpr int down_arr[] = {0, -5, -3, -12, -7, 0, -2, -9, -5, -14, -12, 0, -4, -7, -19, -24};

struct Line
{
    std::string                      _name;
    std::vector<ProgramRender::Step> _step_arr;
};

// Sixteenths, detached and tied, and tied quarters: a mono program glides the tied notes.
std::vector<Line> make_lines(int lo, int hi)
{
    struct Kind
    {
        const char* _name_0;
        float       _step_s;
        float       _gate;  // of the step
        int         _nbr_notes;
    };
    static const Kind kind_arr[] = {
        {"sixteenths", 0.125f, 0.8f, 16},
        {"tied sixteenths", 0.125f, 1.2f, 16},
        {"tied quarters", 0.5f, 1.1f, 8},
    };
    std::vector<Line> line_arr;
    for (const bool up : {true, false})
    {
        for (const Kind& k : kind_arr)
        {
            Line      l;
            const int base = up ? lo : hi;
            l._name = std::string(up ? "up from " : "down from ") + std::to_string(base) + ", " +
                      k._name_0;
            for (int i = 0; i < k._nbr_notes; ++i)
            {
                int note = base + (up ? up_arr[i] : down_arr[i]);
                while (note > hi) { note -= 12; }
                while (note < lo) { note += 12; }
                l._step_arr.push_back({note, k._step_s * float(i), k._step_s * k._gate, VELO});
            }
            line_arr.push_back(std::move(l));
        }
    }
    return line_arr;
}

struct Worst
{
    double      _db = -200;
    std::string _what;
};

class FactoryPeaks : public ::testing::TestWithParam<std::tuple<const char*, int>>
{
protected:
    void SetUp() override
    {
        for (const char* name_0 : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        {
            ::setenv(name_0, _dir.get_path().c_str(), 1);
        }
        start_session();
    }

    void start_session()
    {
        _render_uptr.reset();
        _session_uptr = std::make_unique<dsprun::DspSession>(TVX_BUNDLE_DIR, ProgramRender::FS);
        ASSERT_EQ(_session_uptr->start(), 0);
        _render_uptr = std::make_unique<ProgramRender>(*_session_uptr, TVX_LOCAL_SAMPLE_DIR);
    }

    // Fresh levels, voices for every key and no Malvarin zone, then the peak of either channel.
    // A first touch (a new instance) can peak higher than the same keys struck later, once the
    // voices have run.
    double peak_db(const mppi::ProgramSlot& slot, int nbr_voices,
                   const std::vector<ProgramRender::Step>& step_arr, bool first_touch_flag,
                   float tail_s = TAIL_S)
    {
        if (first_touch_flag) { start_session(); }
        EXPECT_EQ(_render_uptr->use_program(slot), 0);
        _render_uptr->play_all_keys(nbr_voices);
        _render_uptr->render({}, SETTLE_S);
        return ProgramRender::measure(_render_uptr->render(step_arr, tail_s))._peak_db;
    }

    tvx::test::TempDir                  _dir{"tvx_factorypeaks"};
    std::unique_ptr<dsprun::DspSession> _session_uptr;
    std::unique_ptr<ProgramRender>      _render_uptr;
};

TEST_P(FactoryPeaks, ChordsAndLinesLeaveHeadroom)
{
    const std::string bank_name = std::get<0>(GetParam());
    const int         prog      = std::get<1>(GetParam());
    mppi::BankManager bank;
    BankConverter     converter;
    const std::string path =
        std::string(TVX_BUNDLE_DIR) + "/Contents/Resources/vtpb/" + bank_name + ".vtpb";
    ASSERT_EQ(mppi::VtpbFileOp::load_bank(path.c_str(), bank, &converter, false), 0);
    ASSERT_LT(prog, bank.get_nbr_prog());
    const dsprun::BankSource src = dsprun::BankSource::parse(
        bank_name, tvx::test::read_file(std::string(TVX_BANK_SRC_DIR) + "/" + bank_name + ".txt"));
    ASSERT_LT(size_t(prog), src.use_prog_arr().size());
    const dsprun::BankSource::Program& p    = src.use_prog_arr()[size_t(prog)];
    const mppi::ProgramSlot&           slot = bank[prog];
    ASSERT_EQ(p._name, slot.get_name());
    auto           preset_uptr = std::make_unique<ZdmPreset>();
    ZdmPresetCodec codec;
    codec.program_slot_to_zdm_preset(slot, *preset_uptr);
    const int nbr_voices   = std::max(8, preset_uptr->get_polyphony());

    Worst chord;
    for (const Chord& c : chord_arr)
    {
        std::vector<ProgramRender::Step> step_arr;
        for (int note : c._note_arr) { step_arr.push_back({note, 0.f, CHORD_S, VELO}); }
        for (const bool first_touch_flag : {true, false})
        {
            const double      db = peak_db(slot, nbr_voices, step_arr, first_touch_flag);
            const std::string what =
                std::string(c._name_0) + (first_touch_flag ? ", first touch" : "");
            EXPECT_LT(db, CHORD_PEAK_MAX_DB) << p._name << ", " << what << " chord";
            if (db > chord._db) { chord = {db, what}; }
        }
        for (const Strike& st : strike_arr)
        {
            const float start_s = strike_s(st);
            step_arr.clear();
            for (int note : c._note_arr)
            {
                step_arr.push_back({note, start_s, STRUCK_HOLD_S, VELO});
            }
            const double      db   = peak_db(slot, nbr_voices, step_arr, false, STRUCK_TAIL_S);
            const std::string what = std::string(c._name_0) + ", struck at " +
                                     std::to_string(start_s).substr(0, 6) + " s";
            EXPECT_LT(db, CHORD_PEAK_MAX_DB) << p._name << ", " << what;
            if (db > chord._db) { chord = {db, what}; }
        }
    }
    // An unpitched program gives no range: the middle of the keyboard.
    const int lo = (p._range_lo >= 0) ? p._range_lo : 48;
    const int hi = (p._range_hi >= 0) ? p._range_hi : 84;
    Worst     line;
    for (const Line& l : make_lines(lo, hi))
    {
        const double db = peak_db(slot, nbr_voices, l._step_arr, false);
        EXPECT_LT(db, LINE_PEAK_MAX_DB) << p._name << ", line " << l._name;
        if (db > line._db) { line = {db, l._name}; }
    }
    std::printf("%s, %s (%d voices): chords %+.2f dBFS (%s), lines %+.2f dBFS (%s)\n",
                bank_name.c_str(), p._name.c_str(), nbr_voices, chord._db, chord._what.c_str(),
                line._db, line._what.c_str());
}

// A render helper made before its session starts (the session's start points the factory folder
// at the object's own place) still plays the factory samples.
TEST(FactoryRenderSetUp, HelperMadeBeforeTheSessionStartsFindsTheSamples)
{
    tvx::test::TempDir dir{"tvx_factorypeaks"};
    for (const char* name_0 : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
    {
        ::setenv(name_0, dir.get_path().c_str(), 1);
    }
    mppi::BankManager bank;
    BankConverter     converter;
    const std::string path =
        std::string(TVX_BUNDLE_DIR) + "/Contents/Resources/vtpb/" + bank_name_arr[0] + ".vtpb";
    ASSERT_EQ(mppi::VtpbFileOp::load_bank(path.c_str(), bank, &converter, false), 0);
    dsprun::DspSession session(TVX_BUNDLE_DIR, ProgramRender::FS);
    ProgramRender      render(session, TVX_LOCAL_SAMPLE_DIR);
    ASSERT_EQ(session.start(), 0);
    EXPECT_EQ(render.use_program(bank[0]), 0);
    EXPECT_TRUE(render.use_missing_files().empty());
}

std::vector<std::tuple<const char*, int>> all_programs()
{
    std::vector<std::tuple<const char*, int>> arr;
    for (const char* bank_0 : bank_name_arr)
    {
        for (int prog = 0; prog < NBR_PROG; ++prog) { arr.emplace_back(bank_0, prog); }
    }
    return arr;
}

INSTANTIATE_TEST_SUITE_P(Programs, FactoryPeaks, ::testing::ValuesIn(all_programs()),
                         [](const auto& info)
                         {
                             char txt_0[64] = {};
                             std::snprintf(txt_0, sizeof(txt_0), "%s_%02d", std::get<0>(info.param),
                                           std::get<1>(info.param));
                             return std::string(txt_0);
                         });

}  // namespace
}  // namespace factory_peaks_test
