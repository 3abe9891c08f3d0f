// The render entry: bank hand-over, host MIDI and the DSP part's block, or the bypass copy.
#include "ProductFixture.h"
#include "RenderDoubles.h"
#include "dsp/mix/DenormalGuard.h"
#include "engine/ZDMalvarinDsp.h"
#include "mppi/mppi_rtas/RtasMacMidiDevSelComp.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using tvx::test::expect_same_names;
using tvx::test::ProcessInitFixture;
using tvx::test::read_factory_bank;
using tvx::test::RenderDsp;
using tvx::test::RenderProcess;

constexpr float SENTINEL = 9.f;

enum class Out
{
    UNTOUCHED,  // as the host left them
    ZERO,
    COPY  // input k on output k, the one input on every output of a mono-in instance
};

struct RenderCase
{
    const char* name;
    int         nbr_in;
    int         nbr_out;
    bool        bypass;
    bool        ok;
    int         nbr_spl;
    Out         out;
    bool        dsp_called;
};

class RenderRules : public ::testing::TestWithParam<RenderCase>
{
};

// A bank is published before each block; it is handed over whenever the instance is ready,
// bypassed or not.
TEST_P(RenderRules, OutputsDspCallAndBankHandOver)
{
    const RenderCase& c = GetParam();
    RenderDsp         dsp;
    RenderProcess     proc(c.nbr_in, c.nbr_out);
    proc.attach(dsp, c.ok);
    proc.set_bypass(c.bypass);
    proc.update_bank_from_gui(mppi::BankManager(2));

    const size_t                    len = 32;
    std::vector<std::vector<float>> in(2, std::vector<float>(len));
    for (size_t i = 0; i < len; ++i)
    {
        in[0][i] = 0.25f + 0.01f * float(i);
        in[1][i] = -0.5f - 0.01f * float(i);
    }
    std::vector<std::vector<float>> out(size_t(c.nbr_out), std::vector<float>(len, SENTINEL));
    float*                          in_arr[2]  = {in[0].data(), in[1].data()};
    float*                          out_arr[2] = {out[0].data(), out.back().data()};
    proc.RenderAudio(in_arr, out_arr, c.nbr_spl);

    EXPECT_EQ(dsp._nbr_bank_taken, c.ok ? 1 : 0);
    if (c.ok) { EXPECT_EQ(dsp._bank.get_nbr_prog(), 2); }
    ASSERT_EQ(dsp._call_arr.size(), c.dsp_called ? 1u : 0u);
    if (c.dsp_called)
    {
        const RenderDsp::Call& call = dsp._call_arr[0];
        EXPECT_EQ(call.out_arr, out_arr);
        EXPECT_EQ(call.nbr_spl, c.nbr_spl);
        EXPECT_EQ(call.in_0, in_arr[0]);
        EXPECT_EQ(call.in_1, (c.nbr_in == 1) ? in_arr[0] : in_arr[1]);
        const unsigned modes = dsp::DenormalGuard::FTZ | dsp::DenormalGuard::DAZ;
        EXPECT_EQ(call.csr & modes, modes);
        EXPECT_EQ(_mm_getcsr() & modes, 0u);  // the caller's modes back
    }
    for (int k = 0; k < c.nbr_out; ++k)
    {
        for (size_t i = 0; i < len; ++i)
        {
            float expected = SENTINEL;
            if (int(i) < c.nbr_spl && c.out == Out::ZERO) { expected = 0.f; }
            if (int(i) < c.nbr_spl && c.out == Out::COPY)
            {
                expected = in[(c.nbr_in == 1) ? 0 : size_t(k)][i];
            }
            ASSERT_EQ(out[size_t(k)][i], expected) << "output " << k << " sample " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderRules,
    ::testing::Values(
        RenderCase{"StereoBypassCopiesEachInput", 2, 2, true, true, 32, Out::COPY, false},
        RenderCase{"MonoToStereoBypassCopiesTheInputTwice", 1, 2, true, true, 32, Out::COPY, false},
        RenderCase{"MonoBypass", 1, 1, true, true, 32, Out::COPY, false},
        RenderCase{"PartialBlockBypass", 2, 2, true, true, 7, Out::COPY, false},
        RenderCase{"EmptyBlockBypassCopiesNothing", 2, 2, true, true, 0, Out::UNTOUCHED, false},
        RenderCase{"EmptyBlockStillCallsTheDsp", 2, 2, false, true, 0, Out::UNTOUCHED, true},
        RenderCase{"StereoDspTakesBothInputs", 2, 2, false, true, 32, Out::UNTOUCHED, true},
        RenderCase{"MonoInDspTakesTheInputTwice", 1, 2, false, true, 32, Out::UNTOUCHED, true},
        RenderCase{"NotReadyGivesSilence", 2, 2, false, false, 32, Out::ZERO, false},
        RenderCase{"NotReadyMonoGivesSilence", 1, 2, false, false, 32, Out::ZERO, false},
        RenderCase{"NotReadyBypassStillCopies", 1, 2, true, false, 32, Out::COPY, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The host MIDI queue stays as it is until the instance is ready, then each block drains it,
// bypassed or not. A full queue refuses the next record, so it shows whether a block drained it.
TEST(RenderMidi, DrainedOnlyOnceReady)
{
    RenderDsp     dsp;
    RenderProcess proc(2, 2);
    proc.attach(dsp, false);
    auto* comp_ptr = new mppi::RtasMacMidiDevSelComp;
    proc.set_midi_comp(comp_ptr);
    mppi::RtasMacMidiIn& midi_in = comp_ptr->use_midi_in();
    ASSERT_EQ(midi_in.connect(), 0);
    auto fill = [&]
    {
        int n = 0;
        while (midi_in.push_back_midi_event(0x90, 60, 100, 0)) { ++n; }
        return n;
    };
    ASSERT_GT(fill(), 0);
    std::vector<float> buf(16);
    float*             arr[2] = {buf.data(), buf.data()};
    proc.RenderAudio(arr, arr, 16);
    EXPECT_EQ(fill(), 0);  // not ready: untouched
    proc.attach(dsp, true);
    proc.set_bypass(true);
    proc.RenderAudio(arr, arr, 16);
    EXPECT_EQ(fill(), int(mppi::RtasMacMidiIn::QUEUE_SIZE) - 1);
    ASSERT_EQ(midi_in.disconnect(), 0);
    proc.RenderAudio(arr, arr, 16);
    EXPECT_EQ(fill(), 0);  // a disconnected input keeps its queue
}

TEST(RenderAlloc, BypassAndDspBlocksAllocateNothing)
{
    RenderDsp dsp;
    dsp._call_arr.reserve(4);
    RenderProcess proc(1, 2);
    proc.attach(dsp, true);
    std::vector<float>    in(64, 0.5f), left(64), right(64);
    float*                in_arr[1]  = {in.data()};
    float*                out_arr[2] = {left.data(), right.data()};
    tvx::test::AllocGuard guard;
    proc.RenderAudio(in_arr, out_arr, 64);
    proc.set_bypass(true);
    proc.RenderAudio(in_arr, out_arr, 64);
    EXPECT_EQ(guard.get_count(), 0u);
    EXPECT_EQ(dsp._call_arr.size(), 1u);
}

// The product's instance, made as the library makes it.
class ProductRender : public ProcessInitFixture
{
protected:
    void SetUp() override
    {
        ProcessInitFixture::SetUp();
        _group = start_up();
        _inst  = make_instance(*_group, 1);  // mono in, stereo out
        ASSERT_TRUE(_inst->is_dsp_ok());
        _dsp_ptr = dynamic_cast<ZDMalvarinDsp*>(_inst->get_dsp_ptr());
        ASSERT_NE(_dsp_ptr, nullptr);
    }
    void TearDown() override
    {
        _inst.reset();
        _group.reset();
        ProcessInitFixture::TearDown();
    }

    void render(long len)
    {
        _left.assign(size_t(len), SENTINEL);
        _right.assign(size_t(len), SENTINEL);
        _in.assign(size_t(len), 0.f);
        float* in_arr[1]  = {_in.data()};
        float* out_arr[2] = {_left.data(), _right.data()};
        _inst->RenderAudio(in_arr, out_arr, int32_t(len));
    }

    void deliver_note(uint32_t time_stamp)
    {
        DirectMidiPacket p;
        p.mTimestamp = time_stamp;
        p.mLength    = 3;
        p.mData[0]   = 0x90;
        p.mData[1]   = 0x3C;
        p.mData[2]   = 0x64;
        ASSERT_EQ(_inst->GetMIDIWorld()->Deliver(p), 1);
    }

    std::unique_ptr<CProcessGroupInterface> _group;
    std::unique_ptr<mppi::RtasMacProcessAS> _inst;
    ZDMalvarinDsp*                          _dsp_ptr = nullptr;
    std::vector<float>                      _in, _left, _right;
};

// The editor published its own bank while the instance initialised; the DSP part holds the
// factory bank in place of the one its own init loaded before any render, and the first render
// keeps it.
TEST_F(ProductRender, FactoryBankIsTheDspsBeforeTheFirstRender)
{
    const mppi::BankManager factory = read_factory_bank();
    const mppi::BankManager dsp_own = tvx::test::read_bank("default_preset_bank");
    ASSERT_NE(std::string(factory[0].get_name()), std::string(dsp_own[0].get_name()));
    const int nbr = std::min(factory.get_nbr_prog(), ZDMalvarinDsp::MAX_NBR_PROG);
    for (const bool rendered_flag : {false, true})
    {
        if (rendered_flag) { render(64); }
        ASSERT_EQ(_dsp_ptr->use_bank().get_nbr_prog(), nbr);
        for (int i = 0; i < nbr; ++i)
        {
            EXPECT_STREQ(_dsp_ptr->use_bank()[i].get_name(), factory[i].get_name()) << i;
        }
        EXPECT_EQ(_dsp_ptr->get_program_name(), factory[0].get_name());
        EXPECT_FALSE(_inst->use_shared_bank().has_new_data());
    }
}

// A host note stamped in the middle of a block sounds from its frame on, not before.
TEST_F(ProductRender, NoteSoundsFromItsTimeStamp)
{
    // Silence here still carries the engine's anti-denormal offsets, far below any note.
    constexpr float quiet = 1e-6f;
    render(256);  // the first block takes the factory bank
    constexpr uint32_t at = 100;
    deliver_note(at);
    render(512);
    float before = 0.f;
    for (size_t i = 0; i < at; ++i)
    {
        before = std::max({before, std::fabs(_left[i]), std::fabs(_right[i])});
    }
    EXPECT_LT(before, quiet);
    float first = 0.f;  // the note's first frames
    for (size_t i = at; i < at + 16; ++i) { first = std::max(first, std::fabs(_left[i])); }
    float peak = 0.f;
    for (size_t i = at; i < _left.size(); ++i) { peak = std::max(peak, std::fabs(_left[i])); }
    EXPECT_GT(first, quiet);
    EXPECT_GT(peak, 100 * quiet);
}

// After a first block, a block with a pending bank and a host note takes no allocation.
TEST_F(ProductRender, RenderAllocatesNothing)
{
    render(128);
    _inst->update_bank_from_gui(read_factory_bank());
    deliver_note(10);
    std::vector<float> in(128, 0.f), left(128), right(128);
    float*             in_arr[1]  = {in.data()};
    float*             out_arr[2] = {left.data(), right.data()};
    {
        tvx::test::AllocGuard guard;
        _inst->RenderAudio(in_arr, out_arr, 128);
        EXPECT_EQ(guard.get_count(), 0u);
    }
    EXPECT_FALSE(_inst->use_shared_bank().has_new_data());
}

}  // namespace
