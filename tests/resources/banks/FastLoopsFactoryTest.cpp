// Every factory program sounds the same through the engine's fast loops as through the plain
// forms they replaced: each program plays its phrase and a 32-note chord in two fresh sessions,
// one per form, and the two renders must match sample for sample.
#include "dsprun/BankSource.h"
#include "dsprun/DspSession.h"
#include "dsprun/ProgramRender.h"
#include "support/TempDir.h"

#include "engine/FastLoops.h"
#include "presets/banks/BankConverter.h"

#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/VtpbFileOp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace fast_loops_factory_test
{
namespace
{

using dsprun::ProgramRender;

const char* const bank_name_arr[] = {"static_presets", "default_preset_bank"};

// The peer harness's chord: MIDI 36 to 84, one or two semitones apart.
constexpr int chord_arr[] = {36, 38, 39, 41, 42, 44, 45, 47, 48, 50, 51, 53, 55, 56, 58, 59,
                             61, 62, 64, 65, 67, 69, 70, 72, 73, 75, 76, 78, 79, 81, 82, 84};

std::vector<float> render(const mppi::ProgramSlot&                slot,
                          const std::vector<ProgramRender::Step>& phrase, bool fast_flag)
{
    dsprun::DspSession session(TVX_BUNDLE_DIR, ProgramRender::FS);
    EXPECT_EQ(session.start(), 0);
    ProgramRender render(session, TVX_LOCAL_SAMPLE_DIR);
    EXPECT_EQ(render.use_program(slot), 0);
    render.play_all_keys(32);
    FastLoops::Scope scope(fast_flag);
    return render.render(phrase);
}

// Largest difference against the plain render's peak, in dB; -inf when identical.
double max_diff_db(const std::vector<float>& ref, const std::vector<float>& x)
{
    double peak = 0, diff = 0;
    for (size_t i = 0; i < ref.size(); ++i)
    {
        peak = std::max(peak, double(std::fabs(ref[i])));
        diff = std::max(diff, std::fabs(double(ref[i]) - double(x[i])));
    }
    return (diff > 0) ? 20 * std::log10(diff / std::max(peak, 1e-30)) : -INFINITY;
}

class FastLoopsFactory : public ::testing::TestWithParam<const char*>
{
};

TEST_P(FastLoopsFactory, EveryProgramMatchesThePlainLoops)
{
    tvx::test::TempDir dir("tvx_fastloops");
    for (const char* name_0 : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
    {
        ::setenv(name_0, dir.get_path().c_str(), 1);
    }
    const std::string        bank_name = GetParam();
    const dsprun::BankSource src       = dsprun::BankSource::parse(
              bank_name, tvx::test::read_file(std::string(TVX_BANK_SRC_DIR) + "/" + bank_name + ".txt"));
    mppi::BankManager bank;
    BankConverter     converter;
    const std::string path =
        std::string(TVX_BUNDLE_DIR) + "/Contents/Resources/vtpb/" + bank_name + ".vtpb";
    ASSERT_EQ(mppi::VtpbFileOp::load_bank(path.c_str(), bank, &converter, false), 0);
    const int nbr = std::min<int>(bank.get_nbr_prog(), int(src.use_prog_arr().size()));
    ASSERT_GT(nbr, 0);
    for (int prog = 0; prog < nbr; ++prog)
    {
        SCOPED_TRACE(bank[prog].get_name());
        auto phrase = ProgramRender::make_phrase(src.use_prog_arr()[size_t(prog)]._category);
        for (int note : chord_arr) { phrase.push_back({note, 4.f, 1.f}); }
        const std::vector<float> plain = render(bank[prog], phrase, false);
        const std::vector<float> fast  = render(bank[prog], phrase, true);
        ASSERT_EQ(fast.size(), plain.size());
        EXPECT_GT(ProgramRender::measure(plain)._peak_db, -60) << "the render is silent";
        // Sample for sample, through plain pointers: the tests' own code is not optimised, and
        // an iterator's every step would be a call.
        const float* plain_ptr = plain.data();
        const float* fast_ptr  = fast.data();
        size_t       pos       = 0;
        while (pos < plain.size() && plain_ptr[pos] == fast_ptr[pos]) { ++pos; }
        EXPECT_EQ(pos, plain.size())
            << "first difference at frame " << pos / 2 << ", largest difference "
            << max_diff_db(plain, fast) << " dB below the peak";
    }
}

INSTANTIATE_TEST_SUITE_P(Banks, FastLoopsFactory, ::testing::ValuesIn(bank_name_arr),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace fast_loops_factory_test
