// The state chunk 'VTOC' and the hand-over of programs and banks to the DSP part.
#include "ProductFixture.h"
#include "RenderDoubles.h"
#include "basic/BigEndian.h"
#include "engine/ZDMalvarinDsp.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/support/FakeGui.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{

using tvx::test::log_texts;
using tvx::test::RenderDsp;
using tvx::test::RenderProcess;
using Bytes   = std::vector<unsigned char>;
using StrList = std::vector<std::string>;

const OSType VTOC     = make_os_type("VTOC");
const char   FAILED[] = "RtasMacProcess::SetChunk read_from_memory () failed!";

SFicPlugInChunk* as_record(Bytes& rec) { return reinterpret_cast<SFicPlugInChunk*>(rec.data()); }

int32_t size_field(const Bytes& rec)
{
    int32_t size = 0;
    std::memcpy(&size, rec.data(), 4);
    return size;
}

void set_size_field(Bytes& rec, int32_t size) { std::memcpy(rec.data(), &size, 4); }

// Offset in the record of the state image's chunk with this identifier, or 0.
size_t find_chunk(const Bytes& rec, const char* id_0)
{
    size_t pos = rtas::CHUNK_HEADER_SIZE;
    while (pos + 8 <= rec.size())
    {
        if (std::memcmp(rec.data() + pos, id_0, 4) == 0) { return pos; }
        const uint32_t size = basic::read_be_u32(rec.data() + pos + 4);
        if (size == 0 || size > rec.size()) { return 0; }
        pos += 8 + size;
    }
    return 0;
}

// A bank of n programs of all parameters, named "P<i>", each value i / 100.
mppi::BankManager named_bank(int n)
{
    mppi::BankManager bank(n);
    for (int i = 0; i < n; ++i)
    {
        bank[i].set_nbr_param(ZDMalvarinDsp::NBR_PARAM);
        bank[i].set_name("P" + std::to_string(i));
        for (int k = 0; k < ZDMalvarinDsp::NBR_PARAM; ++k) { bank[i][k] = float(i) / 100; }
    }
    return bank;
}

// The image's bank chunk, header included; empty without one.
Bytes bank_part(const Bytes& rec)
{
    const size_t pos = find_chunk(rec, "Bank");
    if (pos == 0) { return {}; }
    const size_t end = pos + 8 + basic::read_be_u32(rec.data() + pos + 4);
    return Bytes(rec.begin() + long(pos), rec.begin() + long(std::min(end, rec.size())));
}

// The names of the programs in a record's bank chunk.
StrList bank_names_of(const Bytes& rec)
{
    const Bytes part = bank_part(rec);
    if (part.empty()) { return {}; }
    mppi::BankManager bank;
    EXPECT_EQ(bank.read_from_memory(part.data() + 8, long(part.size()) - 8), 0);
    StrList names;
    for (int i = 0; i < bank.get_nbr_prog(); ++i) { names.push_back(bank[i].get_name()); }
    return names;
}

StrList names_of(const mppi::BankManager& bank)
{
    StrList names;
    for (int i = 0; i < bank.get_nbr_prog(); ++i) { names.push_back(bank[i].get_name()); }
    return names;
}

// Two instances of the product: one saves, the other restores.
class ProductChunk : public tvx::test::ProcessInitFixture
{
protected:
    void SetUp() override
    {
        ProcessInitFixture::SetUp();
        _group = start_up();
        for (auto& inst : _inst)
        {
            inst = make_instance(*_group, 2);
            ASSERT_TRUE(inst->is_dsp_ok());
        }
        for (auto& inst : _inst) { render(*inst); }  // each takes the factory bank
    }
    void TearDown() override
    {
        for (auto& inst : _inst) { inst.reset(); }
        _group.reset();
        ProcessInitFixture::TearDown();
    }

    static ZDMalvarinDsp& dsp(mppi::RtasMacProcessAS& inst)
    {
        return dynamic_cast<ZDMalvarinDsp&>(*inst.get_dsp_ptr());
    }
    static void render(mppi::RtasMacProcessAS& inst)
    {
        std::vector<float> in_l(64), in_r(64), l(64), r(64);
        float*             in_arr[2]  = {in_l.data(), in_r.data()};
        float*             out_arr[2] = {l.data(), r.data()};
        inst.RenderAudio(in_arr, out_arr, 64);
    }
    // The record as the library asks for it: as large as announced, its size field filled in.
    static Bytes get_record(mppi::RtasMacProcessAS& inst)
    {
        int32_t size = 0;
        EXPECT_EQ(inst.GetChunkSize(VTOC, &size), 0);
        Bytes rec(size_t(size), 0xA5);
        set_size_field(rec, size);
        EXPECT_EQ(inst.GetChunk(VTOC, as_record(rec)), 0);
        return rec;
    }
    // A saved state worth restoring: a bank of three, a named program, synth channel 5.
    Bytes saved_state()
    {
        mppi::RtasMacProcessAS& a = *_inst[0];
        a.update_bank_from_gui(named_bank(3));
        mppi::ProgramSlot prog = named_bank(8)[7];
        prog.set_name("Round trip");
        a.set_program_pi_and_host(prog, 140, false, false);
        dsp(a).set_synth_channel(5);
        render(a);
        return get_record(a);
    }

    std::unique_ptr<CProcessGroupInterface> _group;
    std::unique_ptr<mppi::RtasMacProcessAS> _inst[2];
};

struct SizeCase
{
    const char* name;
    int         nbr_published;
    int         nbr_kept;
};

class ChunkOfABank : public ProductChunk, public ::testing::WithParamInterface<SizeCase>
{
};

// The record is always 282600 bytes: size field, image, zeros; a bank of 13 is cut to 12 on
// its way into the DSP part, so the image stays inside the record.
TEST_P(ChunkOfABank, FixedSizeRecordWithTheImageAndZeros)
{
    mppi::RtasMacProcessAS& a = *_inst[0];
    a.update_bank_from_gui(named_bank(GetParam().nbr_published));
    render(a);
    ASSERT_EQ(dsp(a).use_bank().get_nbr_prog(), GetParam().nbr_kept);
    int32_t size = 0;
    EXPECT_EQ(a.GetChunkSize(VTOC, &size), 0);
    EXPECT_EQ(size, 282600);
    const Bytes rec = get_record(a);
    EXPECT_EQ(size_field(rec), 282600);
    const size_t bank_pos = find_chunk(rec, "Bank");
    ASSERT_NE(bank_pos, 0u);
    EXPECT_EQ(basic::read_be_u32(rec.data() + bank_pos + 8), uint32_t(GetParam().nbr_kept));
    const size_t malv_pos = find_chunk(rec, "Malv");
    ASSERT_NE(malv_pos, 0u);
    for (size_t i = malv_pos + 8 + 36; i < rec.size(); ++i) { ASSERT_EQ(rec[i], 0) << i; }
}

INSTANTIATE_TEST_SUITE_P(Cases, ChunkOfABank,
                         ::testing::Values(SizeCase{"One", 1, 1}, SizeCase{"Twelve", 12, 12},
                                           SizeCase{"ThirteenCutToTwelve", 13, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProductChunk, SavedRecordRestoresIntoAFreshInstance)
{
    Bytes                   rec = saved_state();
    mppi::RtasMacProcessAS& b   = *_inst[1];
    EXPECT_EQ(b.SetChunk(VTOC, as_record(rec)), 0);
    render(b);  // the bank comes over at the start of the block
    EXPECT_EQ(names_of(dsp(b).use_bank()), (StrList{"P0", "P1", "P2"}));
    EXPECT_EQ(dsp(b).get_program_name(), "Round trip");
    for (int i = 0; i < ZDMalvarinDsp::NBR_PARAM; ++i)
    {
        ASSERT_EQ(dsp(b).get_param_ref(i).get_val(), dsp(*_inst[0]).get_param_ref(i).get_val())
            << i;
    }
    EXPECT_EQ(dsp(b).get_synth_channel(), 5);
    const StrList errors = log_texts(_capture, "ERROR");
    EXPECT_EQ(std::find(errors.begin(), errors.end(), FAILED), errors.end());
    // Saved again, the bank and the settings give the same bytes.
    const Bytes  again = get_record(b);
    const size_t from  = find_chunk(rec, "Bank");
    ASSERT_NE(from, 0u);
    ASSERT_EQ(find_chunk(again, "Bank"), from);
    size_t diff = from;
    while (diff < rec.size() && rec[diff] == again[diff]) { ++diff; }
    EXPECT_EQ(diff, rec.size());
}

TEST_F(ProductChunk, OtherChunksAreTheLibrarys)
{
    mppi::RtasMacProcessAS& a    = *_inst[0];
    int32_t                 size = 7;
    Bytes                   rec(64, 0);
    set_size_field(rec, 64);
    const OSType other = make_os_type("ABCD");
    EXPECT_EQ(a.GetChunkSize(other, &size), rtas::ERR_CHUNK_NOT_FOUND);
    EXPECT_EQ(a.GetChunk(other, as_record(rec)), rtas::ERR_CHUNK_NOT_FOUND);
    EXPECT_EQ(a.SetChunk(other, as_record(rec)), rtas::ERR_CHUNK_NOT_FOUND);
    EXPECT_EQ(log_texts(_capture, "INFO").back(),
              "RtasMacProcess::SetChunk end with ret_val = -20002");
}

enum class Damage
{
    CHUNK_SIZE_PAST_THE_END,
    TRUNCATED,
    BANK_COUNT_HUGE,
    NAN_AND_THIRTEEN,
    SIZE_FIELD_BELOW_HEADER
};

struct DamageCase
{
    const char* name;
    Damage      damage;
    bool        refused;
    bool        bank_applied;
    bool        settings_applied;
};

class DamagedChunk : public ProductChunk, public ::testing::WithParamInterface<DamageCase>
{
};

// Whatever the record holds, it is read no further than its size field (the record is exactly
// that large) and the answer is 0; what the reader refuses changes nothing of its own.
TEST_P(DamagedChunk, AnswersZeroAndKeepsWhatItRefuses)
{
    const DamageCase& c        = GetParam();
    Bytes             rec      = saved_state();
    const size_t      sett_pos = find_chunk(rec, "Sett");
    const size_t      bank_pos = find_chunk(rec, "Bank");
    ASSERT_NE(sett_pos, 0u);
    ASSERT_NE(bank_pos, 0u);
    switch (c.damage)
    {
    case Damage::CHUNK_SIZE_PAST_THE_END:
        basic::write_be_u32(&rec[sett_pos + 4], 0x7FFFFFF0u);
        break;
    case Damage::TRUNCATED:
        rec.resize(bank_pos + 100);
        set_size_field(rec, int32_t(rec.size()));
        break;
    case Damage::BANK_COUNT_HUGE: basic::write_be_u32(&rec[bank_pos + 8], 4000000000u); break;
    case Damage::NAN_AND_THIRTEEN:
    {
        // Thirteen short programs in place of the bank, the current program's first value NaN.
        mppi::BankManager bank(13);
        for (int i = 0; i < 13; ++i)
        {
            bank[i].set_nbr_param(16);
            bank[i].set_name("S" + std::to_string(i));
        }
        Bytes image(size_t(bank.get_object_size()));
        bank.write_to_memory(image.data());
        const size_t malv_pos = find_chunk(rec, "Malv");
        Bytes        malv(rec.begin() + long(malv_pos), rec.begin() + long(malv_pos) + 8 + 36);
        rec.resize(bank_pos + 8);
        basic::write_be_u32(&rec[bank_pos + 4], uint32_t(image.size()));
        rec.insert(rec.end(), image.begin(), image.end());
        rec.insert(rec.end(), malv.begin(), malv.end());
        set_size_field(rec, int32_t(rec.size()));
        basic::write_be_u32(&rec[sett_pos + 8 + 76], 0x7FC00000u);
        break;
    }
    case Damage::SIZE_FIELD_BELOW_HEADER: set_size_field(rec, 40); break;
    }
    rec.shrink_to_fit();

    mppi::RtasMacProcessAS& b           = *_inst[1];
    const StrList           bank_before = names_of(dsp(b).use_bank());
    const std::string       prog_before = dsp(b).get_program_name();
    const int               chn_before  = dsp(b).get_synth_channel();
    EXPECT_EQ(b.SetChunk(VTOC, as_record(rec)), 0);
    render(b);
    const StrList errors = log_texts(_capture, "ERROR");
    EXPECT_EQ(!errors.empty() && errors.back() == FAILED, c.refused);
    if (c.damage == Damage::NAN_AND_THIRTEEN)
    {
        StrList first_12;
        for (int i = 0; i < 12; ++i) { first_12.push_back("S" + std::to_string(i)); }
        EXPECT_EQ(names_of(dsp(b).use_bank()), first_12);
        EXPECT_EQ(dsp(b).get_param_ref(0).get_val(), dsp(b).get_param_ref(0).get_default_val());
    }
    else if (c.bank_applied)
    {
        EXPECT_EQ(names_of(dsp(b).use_bank()), (StrList{"P0", "P1", "P2"}));
    }
    else { EXPECT_EQ(names_of(dsp(b).use_bank()), bank_before); }
    EXPECT_EQ(dsp(b).get_program_name(), c.settings_applied ? "Round trip" : prog_before);
    EXPECT_EQ(dsp(b).get_synth_channel(), c.settings_applied ? 5 : chn_before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedChunk,
    ::testing::Values(
        DamageCase{"ChunkSizePastTheEnd", Damage::CHUNK_SIZE_PAST_THE_END, true, false, false},
        DamageCase{"TruncatedImage", Damage::TRUNCATED, true, false, false},
        DamageCase{"RefusedBankKeepsTheBankSettingsApply", Damage::BANK_COUNT_HUGE, true, false,
                   true},
        DamageCase{"NanValuesAndThirteenPrograms", Damage::NAN_AND_THIRTEEN, false, true, true},
        DamageCase{"SizeFieldBelowTheHeader", Damage::SIZE_FIELD_BELOW_HEADER, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

enum class Pending
{
    RESTORE,
    EDITOR_BANK,
    RESTORE_THEN_EDITOR,
    EDITOR_BANK_TO_CLEAN
};

struct PendingCase
{
    const char* name;
    Pending     pending;
    StrList     saved_names;
};

void PrintTo(const PendingCase& c, std::ostream* os) { *os << c.name; }

class ChunkBeforeTheNextBlock : public ProductChunk,
                                public ::testing::WithParamInterface<PendingCase>
{
};

// A bank waiting for the next block (from a restore or the editor) is what a save made before
// that block holds, in the form the block installs it; saving takes nothing from the hand-over.
TEST_P(ChunkBeforeTheNextBlock, SaveHoldsTheBankTheBlockInstalls)
{
    const PendingCase&      c       = GetParam();
    Bytes                   rec     = saved_state();
    mppi::RtasMacProcessAS& b       = *_inst[1];
    const StrList           factory = names_of(dsp(b).use_bank());
    const bool              restore_flag =
        (c.pending == Pending::RESTORE || c.pending == Pending::RESTORE_THEN_EDITOR);
    if (restore_flag) { ASSERT_EQ(b.SetChunk(VTOC, as_record(rec)), 0); }
    if (c.pending == Pending::EDITOR_BANK || c.pending == Pending::RESTORE_THEN_EDITOR)
    {
        b.update_bank_from_gui(named_bank(4));
    }
    if (c.pending == Pending::EDITOR_BANK_TO_CLEAN)
    {
        // Thirteen programs, short ones, a NaN and a value out of range.
        mppi::BankManager bank = named_bank(13);
        bank[1].set_nbr_param(16);
        bank[0][5] = NAN;
        bank[2][7] = 1.5f;
        b.update_bank_from_gui(bank);
    }

    const Bytes before = get_record(b);
    EXPECT_EQ(bank_names_of(before), c.saved_names);
    if (c.pending == Pending::RESTORE) { EXPECT_EQ(before, rec); }  // the whole record
    EXPECT_EQ(names_of(dsp(b).use_bank()), factory);                // not taken yet
    render(b);
    EXPECT_EQ(names_of(dsp(b).use_bank()), c.saved_names);
    EXPECT_EQ(bank_part(get_record(b)), bank_part(before));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChunkBeforeTheNextBlock,
    ::testing::Values(
        PendingCase{"Restore", Pending::RESTORE, {"P0", "P1", "P2"}},
        PendingCase{"EditorBank", Pending::EDITOR_BANK, {"P0", "P1", "P2", "P3"}},
        PendingCase{
            "RestoreThenEditorBank", Pending::RESTORE_THEN_EDITOR, {"P0", "P1", "P2", "P3"}},
        PendingCase{"EditorBankToClean",
                    Pending::EDITOR_BANK_TO_CLEAN,
                    {"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9", "P10", "P11"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The host restores its state while the instance renders on the audio thread: the bank comes
// over whole at the start of a block.
class ChunkConcurrency : public ProductChunk
{
protected:
    // main_fnc on this thread while inst renders block after block on an audio thread, from its
    // fourth block until four more have run after main_fnc.
    static void while_rendering(mppi::RtasMacProcessAS& inst, const std::function<void()>& main_fnc)
    {
        std::atomic<bool> stop{false};
        std::atomic<int>  nbr_blocks{0};
        std::thread       audio(
            [&]
            {
                while (!stop.load())
                {
                    render(inst);
                    ++nbr_blocks;
                }
            });
        while (nbr_blocks.load() < 4) { std::this_thread::yield(); }
        main_fnc();
        const int after = nbr_blocks.load();
        while (nbr_blocks.load() < after + 4) { std::this_thread::yield(); }
        stop.store(true);
        audio.join();
    }
};

TEST_F(ChunkConcurrency, RestoreWhileRendering)
{
    Bytes                   rec = saved_state();
    mppi::RtasMacProcessAS& b   = *_inst[1];
    while_rendering(b, [&] { EXPECT_EQ(b.SetChunk(VTOC, as_record(rec)), 0); });
    EXPECT_EQ(names_of(dsp(b).use_bank()), (StrList{"P0", "P1", "P2"}));
    EXPECT_EQ(dsp(b).get_program_name(), "Round trip");
}

// The host restores one of two states and saves at once, again and again, while the instance
// renders on the audio thread: each save holds the bank just restored, taken by a block or not.
TEST_F(ChunkConcurrency, SaveRightAfterRestoreWhileRendering)
{
    Bytes recs[2] = {saved_state(), {}};
    _inst[0]->update_bank_from_gui(named_bank(5));
    render(*_inst[0]);
    recs[1] = get_record(*_inst[0]);
    ASSERT_NE(bank_part(recs[0]), bank_part(recs[1]));

    mppi::RtasMacProcessAS& b         = *_inst[1];
    int                     nbr_wrong = 0;
    while_rendering(b,
                    [&]
                    {
                        for (int k = 0; k < 40; ++k)
                        {
                            Bytes& rec = recs[k % 2];
                            EXPECT_EQ(b.SetChunk(VTOC, as_record(rec)), 0);
                            if (bank_part(get_record(b)) != bank_part(rec)) { ++nbr_wrong; }
                        }
                    });
    EXPECT_EQ(nbr_wrong, 0);
    EXPECT_EQ(names_of(dsp(b).use_bank()), (StrList{"P0", "P1", "P2", "P3", "P4"}));
}

// A DSP part without a serializer: the chunk holds its current program, restored at 140.
class ProgramChunk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _dsp.set_program_name("Mine");
        for (int i = 0; i < 3; ++i) { _dsp.get_param_ref(i).set_val(0.1f * float(i + 1)); }
        _proc.attach(_dsp, true);
        _proc.attach_gui(_gui);
        _proc.setup_controls();
    }

    tvx::test::ManualClock _clock;
    tvx::test::LogCapture  _capture;
    RenderDsp              _dsp{3};
    tvx::test::FakeGui     _gui;
    RenderProcess          _proc{2, 2};
};

TEST_F(ProgramChunk, CurrentProgramGoesAndComesBackAt140)
{
    int32_t size = 0;
    ASSERT_EQ(_proc.GetChunkSize(VTOC, &size), 0);
    EXPECT_EQ(size, 56 + 76 + 4 * 3);
    Bytes rec(size_t(size), 0xA5);
    set_size_field(rec, size);
    ASSERT_EQ(_proc.GetChunk(VTOC, as_record(rec)), 0);
    EXPECT_EQ(size_field(rec), size);

    for (int i = 0; i < 3; ++i) { _dsp.get_param_ref(i).set_val(0.f); }
    _dsp.set_program_name("Other");
    ASSERT_TRUE(_proc.reserve_param(2, 180));  // a morph holds parameter 2
    EXPECT_EQ(_proc.SetChunk(VTOC, as_record(rec)), 0);
    EXPECT_EQ(_dsp.get_program_name(), "Mine");
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(_dsp.get_param_ref(i).get_val(), 0.1f * float(i + 1));
    }
    EXPECT_EQ(_gui._param_call_arr,
              (std::vector<tvx::test::ParamCall>{{0, 0.1f, 140}, {1, 0.2f, 140}}));

    // A record cut inside the program is refused and changes nothing.
    _dsp.set_program_name("Other");
    Bytes cut(rec.begin(), rec.begin() + 56 + 80);
    set_size_field(cut, int32_t(cut.size()));
    EXPECT_EQ(_proc.SetChunk(VTOC, as_record(cut)), 0);
    EXPECT_EQ(_dsp.get_program_name(), "Other");
    EXPECT_EQ(log_texts(_capture, "ERROR").back(), FAILED);
}

// The program takes every value in the DSP part; a parameter a morph holds at 180 keeps its old
// value in the editor and at the host.
TEST_F(ProgramChunk, ProgramUnderAMorphHold)
{
    ASSERT_TRUE(_proc.reserve_param(1, 180));
    mppi::ProgramSlot prog;
    prog.set_nbr_param(3);
    prog.set_name("Loaded");
    prog[0] = 0.5f;
    prog[1] = 0.6f;
    prog[2] = 0.7f;
    _proc.set_program_pi_and_host(prog, 140, false, false);
    EXPECT_EQ(_dsp.get_program_name(), "Loaded");
    EXPECT_EQ(_dsp.get_param_ref(1).get_val(), 0.6f);
    EXPECT_EQ(_gui._param_call_arr,
              (std::vector<tvx::test::ParamCall>{{0, 0.5f, 140}, {2, 0.7f, 140}}));
    const auto* c = dynamic_cast<const CPluginControl_Linear*>(_proc.GetControl(3));
    EXPECT_NEAR(c->GetContinuous(), 0.2, 1e-6);  // as it was made
    EXPECT_NEAR(dynamic_cast<const CPluginControl_Linear*>(_proc.GetControl(4))->GetContinuous(),
                0.7, 1e-6);
}

// A program of another size is normalised first: missing values take their default.
TEST_F(ProgramChunk, ProgramOfAnotherSizeIsNormalised)
{
    for (int n : {1, 5})
    {
        _gui._param_call_arr.clear();
        mppi::ProgramSlot prog;
        prog.set_nbr_param(n);
        for (int i = 0; i < n; ++i) { prog[i] = 0.9f; }
        _clock.advance(1.0);
        _proc.set_program_pi_and_host(prog, 140, false, true);
        EXPECT_EQ(_dsp.get_param_ref(0).get_val(), 0.9f) << n;
        EXPECT_EQ(_dsp.get_param_ref(2).get_val(),
                  (n == 1) ? _dsp.get_param_ref(2).get_default_val() : 0.9f)
            << n;
        EXPECT_EQ(_gui._param_call_arr.size(), 3u) << n;
    }
}

// Banks from the editor and from the DSP part's own reader go over at the next block; several
// publications leave only the last.
TEST(BankHandOver, OnlyTheLastPublicationIsTaken)
{
    RenderDsp          dsp;
    tvx::test::FakeGui gui;
    RenderProcess      proc(2, 2);
    proc.attach(dsp, true);
    proc.attach_gui(gui);
    std::vector<float> buf(16);
    float*             arr[2] = {buf.data(), buf.data()};

    proc.update_bank_from_gui(mppi::BankManager(2));
    proc.update_bank_from_gui(mppi::BankManager(5));
    proc.RenderAudio(arr, arr, 16);
    EXPECT_EQ(dsp._nbr_bank_taken, 1);
    EXPECT_EQ(dsp._bank.get_nbr_prog(), 5);
    proc.RenderAudio(arr, arr, 16);
    EXPECT_EQ(dsp._nbr_bank_taken, 1);

    proc.update_bank_from_dsp(mppi::BankManager(3));
    EXPECT_EQ(gui._nbr_bank_update, 1);  // the editor at once
    EXPECT_EQ(gui._bank.get_nbr_prog(), 3);
    EXPECT_EQ(dsp._bank.get_nbr_prog(), 5);
    proc.RenderAudio(arr, arr, 16);
    EXPECT_EQ(dsp._nbr_bank_taken, 2);
    EXPECT_EQ(dsp._bank.get_nbr_prog(), 3);
}

// The main thread keeps publishing while the audio thread renders: every bank the DSP part
// takes is one whole publication.
TEST(BankHandOverConcurrency, PublisherAgainstRendererTearsNoBank)
{
    RenderDsp     dsp;
    RenderProcess proc(2, 2);
    proc.attach(dsp, true);
    std::atomic<bool> stop{false};
    std::atomic<int>  nbr_torn{0};
    std::atomic<int>  nbr_taken{0};
    std::atomic<int>  nbr_empty{0};
    std::thread       audio(
        [&]
        {
            std::vector<float> buf(16);
            float*             arr[2] = {buf.data(), buf.data()};
            while (!stop.load())
            {
                const int before = dsp._nbr_bank_taken;
                proc.RenderAudio(arr, arr, 16);
                if (dsp._nbr_bank_taken == before) { continue; }
                ++nbr_taken;
                const mppi::BankManager& bank = dsp._bank;
                if (bank.get_nbr_prog() == 0 || bank[0].get_nbr_param() == 0)
                {
                    ++nbr_empty;  // the bank the buffer starts with
                    continue;
                }
                const float mark = bank[0][0];
                for (int p = 0; p < bank.get_nbr_prog(); ++p)
                {
                    for (int k = 0; k < bank[p].get_nbr_param(); ++k)
                    {
                        if (bank[p][k] != mark) { ++nbr_torn; }
                    }
                }
                if (bank.get_nbr_prog() != 1 + int(mark) % 4) { ++nbr_torn; }
            }
        });
    for (int k = 0; nbr_taken.load() < 100 && k < 1000000; ++k)
    {
        mppi::BankManager bank(1 + k % 4);
        for (int p = 0; p < bank.get_nbr_prog(); ++p)
        {
            bank[p].set_nbr_param(64);
            for (int i = 0; i < 64; ++i) { bank[p][i] = float(k); }
        }
        proc.update_bank_from_gui(bank);
    }
    stop.store(true);
    audio.join();
    EXPECT_EQ(nbr_torn.load(), 0);
    EXPECT_GE(nbr_taken.load(), 100);
    EXPECT_LE(nbr_empty.load(), 1);
}

}  // namespace
