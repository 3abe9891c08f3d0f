// The factory renders (tvx-audition, tvx-midirender) play each program with its own polyphony
// unless told otherwise, as the plug-in's program load sets it: a mono program plays one note of
// a chord, and 32 voices give every key its own.
#include "dsprun/BankSource.h"
#include "dsprun/DspSession.h"
#include "dsprun/ProgramRender.h"
#include "support/TempDir.h"

#include "presets/banks/BankConverter.h"
#include "presets/codec/ZdmPreset.h"
#include "presets/codec/ZdmPresetCodec.h"

#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/VtpbFileOp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace factory_polyphony_test
{
namespace
{

using dsprun::ProgramRender;

// A key sounds while its fundamental stays within this of the loudest.
constexpr double SOUNDING_DB = 20;

// Twelve keys struck one after another and held: more than a program of fewer voices plays.
constexpr int   FIRST_NOTE = 60, NBR_KEYS = 12;  // no fundamental on a harmonic of another
constexpr float STRIKE_STEP_S = 0.05f, HOLD_UNTIL_S = 1.6f, FROM_S = 1.0f, TO_S = 1.5f;

// The fundamentals' levels in dB, key by key, while every key is held.
std::vector<double> play_keys(ProgramRender& render, const mppi::ProgramSlot& slot, int nbr_voices)
{
    EXPECT_EQ(render.use_program(slot), 0);
    render.set_polyphony(nbr_voices);
    std::vector<ProgramRender::Step> step_arr;
    for (int k = 0; k < NBR_KEYS; ++k)
    {
        const float on_s = STRIKE_STEP_S * float(k);
        step_arr.push_back({FIRST_NOTE + k, on_s, HOLD_UNTIL_S - on_s, ProgramRender::PLAY_VELO});
    }
    const auto          inter    = render.render(step_arr, 0.5f);
    const auto          spectrum = ProgramRender::spectrum(inter, long(FROM_S * ProgramRender::FS),
                                                           long((TO_S - FROM_S) * ProgramRender::FS));
    std::vector<double> db_arr;
    for (int k = 0; k < NBR_KEYS; ++k)
    {
        db_arr.push_back(spectrum.line_db(440 * std::exp2((FIRST_NOTE + k - 69) / 12.0), 40));
    }
    return db_arr;
}

int count_sounding(const std::vector<double>& db_arr)
{
    const double loudest = *std::max_element(db_arr.begin(), db_arr.end());
    return int(std::count_if(db_arr.begin(), db_arr.end(),
                             [=](double db) { return db > loudest - SOUNDING_DB; }));
}

TEST(FactoryPolyphony, ProgramsPlayWithTheirOwnPolyphonyUnlessTold)
{
    const tvx::test::TempDir dir("tvx_factorypolyphony");
    for (const char* name_0 : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
    {
        ::setenv(name_0, dir.get_path().c_str(), 1);
    }
    dsprun::DspSession session(TVX_BUNDLE_DIR, ProgramRender::FS);
    ASSERT_EQ(session.start(), 0);
    ProgramRender     render(session, TVX_LOCAL_SAMPLE_DIR);
    mppi::BankManager bank;
    BankConverter     converter;
    const std::string path =
        std::string(TVX_BUNDLE_DIR) + "/Contents/Resources/vtpb/static_presets.vtpb";
    ASSERT_EQ(mppi::VtpbFileOp::load_bank(path.c_str(), bank, &converter, false), 0);
    const dsprun::BankSource src = dsprun::BankSource::parse(
        "static_presets",
        tvx::test::read_file(std::string(TVX_BANK_SRC_DIR) + "/static_presets.txt"));
    ZdmPresetCodec codec;
    int            nbr_checked = 0;
    for (int prog = 0; prog < bank.get_nbr_prog(); ++prog)
    {
        auto preset_uptr = std::make_unique<ZdmPreset>();
        codec.program_slot_to_zdm_preset(bank[prog], *preset_uptr);
        const int poly = preset_uptr->get_polyphony();
        SCOPED_TRACE(bank[prog].get_name());
        const auto own = play_keys(render, bank[prog], 0);
        const auto all = play_keys(render, bank[prog], 32);
        if (!src.use_prog_arr()[size_t(prog)]._unpitched.empty()) { continue; }
        const int nbr_own = count_sounding(own), nbr_all = count_sounding(all);
        EXPECT_LE(nbr_own, poly);
        // A program of fewer voices than keys and not played mono: 32 voices sound more keys.
        if (poly > 1 && poly < NBR_KEYS) { EXPECT_GT(nbr_all, nbr_own); }
        ++nbr_checked;
    }
    EXPECT_GE(nbr_checked, 8);
}

}  // namespace
}  // namespace factory_polyphony_test
