/*
 * Saves and restores a plug-in state through StateChunkSerializer, with FakeOwner standing in for
 * the DSP side. Writing asks the owner for the current program, the bank, the hidden parameters,
 * the oversampling and the channel, and lays them out as the chunks PIID, Sett, Bank and Malv in
 * an image of fixed size. Reading walks the chunks first and applies nothing if the structure is
 * bad; after that each chunk is applied by itself, so one damaged chunk does not hold back the
 * others. Counters in the fakes record what was applied.
 */
#include "presets/codec/StateChunkSerializer.h"

#include "presets/codec/StateChunk.h"
#include "presets/codec/StateChunkOwnerInterface.h"
#include "presets/codec/StateChunkPreformated.h"

#include "basic/BigEndian.h"
#include "basic/IffChunk.h"
#include "basic/SharedPtr.h"
#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/hp/HPDspCmdInterface.h"
#include "mppi/hp/HPDspMgrInterface.h"
#include "mppi/param/NormalizedParamInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<unsigned char>;

// Natural value 64 v - 32: the halves used below are exact in single precision.
class LinParam : public mppi::NormalizedParamInterface
{
public:
    // Text is no part of the image, so the naming and printing calls do nothing but leave an empty
    // string, and even that only if the buffer has room for the terminator.
    void get_name(char* txt_0, long max_len) const override
    {
        if (max_len > 0) { txt_0[0] = 0; }
    }
    void get_unit(char* txt_0, long max_len) const override
    {
        if (max_len > 0) { txt_0[0] = 0; }
    }
    // Normalized 0 to 1 maps to -32 to 32: 0.5 gives 0. The way back is exact too for values such
    // as 7.25, which is 39.25 / 64 = 0.61328125.
    double denormalize_val(float val) const override { return 64.0 * val - 32.0; }
    float  normalize_val(double val) const override { return float((val + 32.0) / 64.0); }

protected:
    void do_print_val(char* txt_0, long max_len, double) const override
    {
        if (max_len > 0) { txt_0[0] = 0; }
    }
    double do_scan_val(const char*, bool&) const override { return 0; }
};

// Seven hidden parameters, each with its own default, and a record of what the reader set.
class FakeHp : public mppi::HPDspMgrInterface, public mppi::HPDspCmdInterface
{
public:
    FakeHp()
    {
        for (int k = 0; k < NBR; ++k)
        {
            // Parameter k defaults to k, so a value that fell back to the default can be told by
            // its index.
            _param_arr[k].init(double(k), 0);
            _param_arr[k].set_val(_param_arr[k].get_default_val());
        }
    }
    void set_param(int index, float val) override
    {
        // Counts the writes that come through this interface; set_hp_nat goes around it, so a
        // test's own setup does not show in _nbr_set.
        _param_arr[index].set_val(val);
        ++_nbr_set;
    }
    void register_param(basic::SharedPtr<mppi::NormalizedParamInterface>) override {}
    int  get_nbr_param() const override { return NBR; }
    mppi::NormalizedParamInterface& use_param_ref(int index) override { return _param_arr[index]; }
    const mppi::NormalizedParamInterface& use_param_ref(int index) const override
    {
        return _param_arr[index];
    }

    static constexpr int NBR = 7;
    LinParam             _param_arr[NBR];
    int                  _nbr_set = 0;
};

mppi::ProgramSlot make_prog(int nbr_param, long nbr_extra, float base)
{
    mppi::ProgramSlot prog;
    prog.set_nbr_param(nbr_param);
    // fmod keeps the value below 1: with a base of 0.25, parameter 800 would be 1.05 and becomes
    // about 0.05.
    for (int i = 0; i < nbr_param; ++i) { prog[i] = std::fmod(base + 0.001f * float(i), 1.f); }
    prog.set_extra_byte_size(nbr_extra);
    for (long i = 0; i < nbr_extra; ++i)
    {
        // The cast wraps at 256: with a base of 0.25, byte 40 is 280 + 2 = 282, stored as 26.
        prog.set_extra_byte(i, uint8_t(i * 7 + int(base * 10)));
    }
    return prog;
}

// The DSP part's side of the image, held in plain fields.
class FakeOwner : public StateChunkOwnerInterface
{
public:
    FakeOwner(int nbr_prog, int nbr_param, long nbr_extra)
        : _prog(make_prog(nbr_param, nbr_extra, 0.25f)), _bank(nbr_prog)
    {
        for (int p = 0; p < nbr_prog; ++p)
        {
            // A base other than the current program's 0.25 for the bank sizes used here, so
            // mixed-up programs would show in the values.
            _bank[p] = make_prog(nbr_param, nbr_extra, 0.01f * float(p));
            _bank[p].set_name("Prog " + std::to_string(p));
        }
    }

    std::string get_program_name() const override { return _name; }
    void        set_program_name(const std::string& name) override { _name = name; }
    void        get_state_program(mppi::ProgramSlot& prog) override
    {
        // Only the content: the name comes from get_program_name.
        prog.set_nbr_param(_prog.get_nbr_param());
        for (int i = 0; i < _prog.get_nbr_param(); ++i) { prog[i] = _prog[i]; }
        prog.set_extra_byte_size(_prog.get_extra_byte_size());
        // memcpy wants valid pointers even for a size of zero, so it is skipped when there are no
        // extra bytes.
        if (_prog.get_extra_byte_size() > 0)
        {
            std::memcpy(prog.use_extra_byte_buf(), _prog.use_extra_byte_buf(),
                        size_t(_prog.get_extra_byte_size()));
        }
    }
    void apply_state_program(const mppi::ProgramSlot& prog) override
    {
        _prog = prog;
        ++_nbr_prog_applied;
    }
    void visit_state_bank(const std::function<void(const mppi::BankManager&)>& fnc) override
    {
        fnc(_bank);
    }
    void apply_state_bank(const mppi::BankManager& bank) override
    {
        _bank = bank;
        ++_nbr_bank_applied;
    }
    mppi::HPDspMgrInterface& use_state_hp_mgr() override { return _hp; }
    mppi::HPDspCmdInterface& use_state_hp_cmd() override { return _hp; }
    int                      get_ovrspl() const noexcept override { return _ovrspl; }
    void                     set_ovrspl(int ovrspl) noexcept override { _ovrspl = ovrspl; }
    int                      get_synth_channel() const noexcept override { return _chn; }
    void                     set_synth_channel(int chn) noexcept override { _chn = chn; }

    void set_hp_nat(int k, double val) { _hp._param_arr[k].set_val_nat(val); }
    // Compares with the starting values, so it holds only for an owner the test has not set up
    // differently. The name is not looked at.
    bool nothing_applied() const
    {
        return _nbr_prog_applied == 0 && _nbr_bank_applied == 0 && _hp._nbr_set == 0 &&
               _ovrspl == 1 && _chn == -1;
    }

    std::string       _name = "Current";
    mppi::ProgramSlot _prog;
    mppi::BankManager _bank;
    FakeHp            _hp;
    int               _ovrspl           = 1;
    int               _chn              = -1;
    int               _nbr_prog_applied = 0;
    int               _nbr_bank_applied = 0;
};

// 72 + 21728 + 8 + 12 * 21728 = 282544. The 72 is the PIID chunk with 12, the headers of Sett and
// Bank with 8 each, and Malv with 44; the 8 is the bank's own head before its programs.
constexpr long MAX_SIZE  = 282544;
// Image size of one program with 1216 parameters and 16788 extra bytes.
constexpr long PROG_SIZE = 21728;

Bytes write_image(StateChunkSerializer& ser)
{
    // The filler makes a byte the writer leaves out visible, since the tests expect zeros in the
    // unused places.
    Bytes img(size_t(ser.get_object_size()), 0xAB);
    EXPECT_EQ(ser.write_to_memory(img.data()), 0);
    return img;
}

std::string id_at(const Bytes& img, long pos)
{
    return std::string(reinterpret_cast<const char*>(img.data() + pos), 4);
}

uint32_t u32_at(const Bytes& img, long pos) { return basic::read_be_u32(img.data() + pos); }
// The step through int16_t brings the sign back: 0xFFFE reads as -2.
int   i16_at(const Bytes& img, long pos) { return int16_t(basic::read_be_u16(img.data() + pos)); }
float f32_at(const Bytes& img, long pos) { return std::bit_cast<float>(u32_at(img, pos)); }

// Builds images chunk by chunk.
struct ImageBuilder
{
    Bytes _img;

    ImageBuilder& chunk(const char* id_0, const Bytes& data)
    {
        _img.insert(_img.end(), id_0, id_0 + 4);
        // An index, because the resize below may move the buffer and leave a pointer dangling.
        const size_t pos = _img.size();
        _img.resize(pos + 4);
        basic::write_be_u32(_img.data() + pos, uint32_t(data.size()));
        _img.insert(_img.end(), data.begin(), data.end());
        return *this;
    }
    ImageBuilder& piid(const char* name_0 = "VZDM")
    {
        return chunk("PIID", Bytes(name_0, name_0 + 4));
    }
    ImageBuilder& sett(const mppi::ProgramSlot& prog)
    {
        Bytes data(size_t(prog.get_object_size()));
        prog.write_to_memory(data.data());
        return chunk("Sett", data);
    }
    ImageBuilder& bank(const mppi::BankManager& bank)
    {
        Bytes data(size_t(bank.get_object_size()));
        bank.write_to_memory(data.data());
        return chunk("Bank", data);
    }
    ImageBuilder& malv(int ovrspl_byte = 2, int chn_byte = 3, float sensit = 1.5f)
    {
        // 36 bytes: a float at 0, one byte each at 4 and 5, three 16-bit values at 6, 8 and 10,
        // floats at 12 and 16, and zeros from 20 on. The default numbers all differ, so a swapped
        // field shows.
        Bytes data(36, 0);
        basic::write_be_u32(data.data() + 0, std::bit_cast<uint32_t>(sensit));
        data[4] = uint8_t(ovrspl_byte);
        data[5] = uint8_t(chn_byte);
        basic::write_be_u16(data.data() + 6, uint16_t(int16_t(5)));
        basic::write_be_u16(data.data() + 8, uint16_t(int16_t(-3)));
        basic::write_be_u16(data.data() + 10, uint16_t(int16_t(12)));
        basic::write_be_u32(data.data() + 12, std::bit_cast<uint32_t>(7.25f));
        basic::write_be_u32(data.data() + 16, std::bit_cast<uint32_t>(-8.5f));
        return chunk("Malv", data);
    }
};

// Reads through a heap copy of exactly the image's length, so any read past it is caught.
int read_exact(StateChunkSerializer& ser, const Bytes& img)
{
    auto buf = std::make_unique<unsigned char[]>(img.size());
    if (!img.empty()) { std::memcpy(buf.get(), img.data(), img.size()); }
    return ser.read_from_memory(buf.get(), long(img.size()));
}

// ---- Writing ----

TEST(StateChunkWrite, TwelveProgramsFillTheMaximumExactly)
{
    EXPECT_EQ(StateChunk::get_max_size(), MAX_SIZE);
    // These counts give a program of PROG_SIZE bytes, and twelve of them leave no slack.
    FakeOwner owner(12, 1216, 16788);
    owner.set_hp_nat(StateChunk::HP_MODE, 2.5);
    owner.set_hp_nat(StateChunk::HP_MIDI_CH, -2.5);
    owner.set_hp_nat(StateChunk::HP_OFFSET, -0.5);
    owner.set_hp_nat(StateChunk::HP_SENSIT, 0.75);
    owner.set_hp_nat(StateChunk::HP_TIME, 3.5);
    owner.set_hp_nat(StateChunk::HP_MASTER_VOL, -1.25);
    owner._ovrspl = 2;
    owner._chn    = 9;
    StateChunkSerializer ser(owner);
    ASSERT_EQ(ser.get_object_size(), MAX_SIZE);
    const Bytes img = write_image(ser);

    // The 12-byte PIID chunk, then the header of Sett; 0x54E0 is 21728.
    const unsigned char head[] = {'P', 'I', 'I', 'D', 0,   0,   0, 4, 'V',  'Z',
                                  'D', 'M', 'S', 'e', 't', 't', 0, 0, 0x54, 0xE0};  // 21728
    EXPECT_EQ(0, std::memcmp(img.data(), head, sizeof(head)));
    EXPECT_EQ(id_at(img, 20 + PROG_SIZE), "Bank");
    EXPECT_EQ(u32_at(img, 24 + PROG_SIZE), uint32_t(8 + 12 * PROG_SIZE));
    EXPECT_EQ(u32_at(img, 28 + PROG_SIZE), 12u);
    // With a full bank nothing follows Malv, so its 36 data bytes are the last of the image.
    const long malv = MAX_SIZE - 36;
    EXPECT_EQ(id_at(img, malv - 8), "Malv");
    EXPECT_EQ(u32_at(img, malv - 4), 36u);
    EXPECT_EQ(f32_at(img, malv + 0), 0.75f);
    EXPECT_EQ(img[size_t(malv + 4)], 2);
    EXPECT_EQ(img[size_t(malv + 5)], 9);
    // Halves are rounded upwards: -2.5 gives -2, 2.5 gives 3 and -0.5 gives 0. std::lround would
    // give -3, 3 and -1.
    EXPECT_EQ(i16_at(img, malv + 6), -2);
    EXPECT_EQ(i16_at(img, malv + 8), 3);
    EXPECT_EQ(i16_at(img, malv + 10), 0);
    EXPECT_EQ(f32_at(img, malv + 12), 3.5f);
    EXPECT_EQ(f32_at(img, malv + 16), -1.25f);
    for (long i = 20; i < 36; ++i) { EXPECT_EQ(img[size_t(malv + i)], 0) << i; }

    // The current program's image carries the name and the content.
    mppi::ProgramSlot prog;
    ASSERT_EQ(prog.read_from_memory(img.data() + 20, PROG_SIZE), 0);
    EXPECT_STREQ(prog.get_name(), "Current");
    EXPECT_EQ(prog[100], owner._prog[100]);
}

TEST(StateChunkWrite, SmallerBankIsFollowedByZeros)
{
    FakeOwner            owner(2, 16, 6);
    StateChunkSerializer ser(owner);
    const Bytes          img  = write_image(ser);
    const long           s    = mppi::ProgramSlot::get_object_size_from_param(16, 6);
    const long           b    = 8 + 2 * s;
    // Same sum as for the maximum, with the real program size: the 44 bytes of Malv come last, and
    // the rest up to the fixed size must be zero.
    const long           used = 72 + s + b;
    EXPECT_EQ(id_at(img, used - 44), "Malv");
    for (long i = used; i < MAX_SIZE; ++i) { ASSERT_EQ(img[size_t(i)], 0) << i; }
}

TEST(StateChunkWrite, BankTooLargeIsRefusedInsideTheBuffer)
{
    FakeOwner            owner(13, 1216, 16788);
    StateChunkSerializer ser(owner);
    Bytes                img(size_t(MAX_SIZE) + 64, 0xCD);
    EXPECT_EQ(ser.write_to_memory(img.data()), StateChunkSerializer::ERR_TOO_LARGE);
    for (size_t i = size_t(MAX_SIZE); i < img.size(); ++i) { ASSERT_EQ(img[i], 0xCD) << i; }
    // What is left reads as no image at all.
    FakeOwner            other(1, 4, 0);
    StateChunkSerializer ser_other(other);
    // -4 is also what a missing identifier gives, so a refused write leaves nothing that could be
    // loaded by mistake.
    EXPECT_EQ(ser_other.read_from_memory(img.data(), MAX_SIZE), -4);
    EXPECT_TRUE(other.nothing_applied());
}

TEST(StateChunkWrite, WriteReadWriteIsByteIdentical)
{
    FakeOwner src(12, 1216, 16788);
    // Whole numbers for the 16-bit fields and exact fractions elsewhere survive rounding, which a
    // byte-for-byte comparison needs.
    src.set_hp_nat(StateChunk::HP_MODE, 3);
    src.set_hp_nat(StateChunk::HP_SENSIT, 0.5);
    src._ovrspl = 2;
    src._chn    = 4;
    src._name   = "Saved";
    StateChunkSerializer ser_src(src);
    const Bytes          img = write_image(ser_src);

    FakeOwner            dst(3, 1216, 0);
    StateChunkSerializer ser_dst(dst);
    EXPECT_EQ(ser_dst.read_from_memory(img.data(), long(img.size())), 0);
    EXPECT_EQ(dst._name, "Saved");
    EXPECT_EQ(dst._bank.get_nbr_prog(), 12);
    EXPECT_EQ(dst._ovrspl, 2);
    EXPECT_EQ(dst._chn, 4);
    EXPECT_EQ(write_image(ser_dst), img);
}

// ---- Reading ----

struct ReadCase
{
    const char* _name_0;
    // A function rather than the bytes, so the image is built when its test runs, not at program
    // start.
    Bytes (*_make)();
    int  _ret;
    bool _prog, _bank, _malv;
};

const mppi::ProgramSlot& small_prog()
{
    // Built on the first call, so it does not depend on the order in which globals are
    // initialised.
    static const mppi::ProgramSlot prog = []
    {
        mppi::ProgramSlot p = make_prog(8, 4, 0.5f);
        p.set_name("Loaded");
        return p;
    }();
    return prog;
}

const mppi::BankManager& small_bank()
{
    static const mppi::BankManager bank = []
    {
        mppi::BankManager b(2);
        b[0] = make_prog(8, 4, 0.1f);
        b[1] = make_prog(8, 4, 0.2f);
        return b;
    }();
    return bank;
}

Bytes damaged_prog_image()
{
    Bytes data(size_t(small_prog().get_object_size()));
    small_prog().write_to_memory(data.data());
    basic::write_be_u32(data.data() + 8, 0x7FFF);  // more extra bytes than the chunk holds
    return data;
}

// Besides full success there are three outcomes. A faulty structure, such as a repeated chunk, a
// foreign or missing PIID or a chunk past the end, applies nothing. A whole image that lacks some
// of Sett, Bank and Malv gives -1, but what it holds is applied. An unreadable chunk gives its
// error while the others still go through. So -1 alone does not tell whether anything was applied.
const ReadCase read_case_arr[] = {
    {"ProgramAndSettings", [] { return ImageBuilder{}.piid().sett(small_prog()).malv()._img; }, -1,
     true, false, true},
    {"ProgramOnly", [] { return ImageBuilder{}.piid().sett(small_prog())._img; }, -1, true, false,
     false},
    {"IdentifierOnly", [] { return ImageBuilder{}.piid()._img; }, -1, false, false, false},
    {"Everything",
     [] { return ImageBuilder{}.piid().sett(small_prog()).bank(small_bank()).malv()._img; }, 0,
     true, true, true},
    {"AnyOrder",
     [] { return ImageBuilder{}.malv().bank(small_bank()).sett(small_prog()).piid()._img; }, 0,
     true, true, true},
    {"SecondSett",
     [] { return ImageBuilder{}.piid().sett(small_prog()).sett(small_prog()).malv()._img; }, -3,
     false, false, false},
    {"SecondBank",
     [] { return ImageBuilder{}.piid().bank(small_bank()).malv().bank(small_bank())._img; }, -3,
     false, false, false},
    {"OtherPlugin", [] { return ImageBuilder{}.piid("XXXX").sett(small_prog()).malv()._img; }, -4,
     false, false, false},
    {"NoIdentifier", [] { return ImageBuilder{}.sett(small_prog()).malv()._img; }, -4, false, false,
     false},
    {"TooShort",
     [] {
         return Bytes{'P', 'I', 'I', 'D'};
     },
     -4, false, false, false},
    {"ChunkRunsPastTheEnd",
     []
     {
         Bytes img = ImageBuilder{}.piid().sett(small_prog()).malv()._img;
         // Offset 16 is the size field of Sett: 12 bytes of PIID and 4 of identifier come before
         // it.
         basic::write_be_u32(img.data() + 16, 0x00100000);
         return img;
     },
     -1, false, false, false},
    {"DamagedBank",
     []
     {
         Bytes data(size_t(small_bank().get_object_size()));
         small_bank().write_to_memory(data.data());
         basic::write_be_u32(data.data(), 40);  // more programs than the image holds
         return ImageBuilder{}.piid().sett(small_prog()).chunk("Bank", data).malv()._img;
     },
     mppi::ProgramSlot::ERR_IMAGE_DAMAGED, true, false, true},
    // A program that cannot be read is reported once the rest is applied.
    {"DamagedProgram",
     []
     {
         return ImageBuilder{}
             .piid()
             .chunk("Sett", damaged_prog_image())
             .bank(small_bank())
             .malv()
             ._img;
     },
     mppi::ProgramSlot::ERR_IMAGE_DAMAGED, false, true, true},
    {"ShortSettings",
     [] { return ImageBuilder{}.piid().bank(small_bank()).chunk("Malv", Bytes(20, 1))._img; }, -1,
     false, true, false},
};

class StateChunkRead : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(StateChunkRead, AppliesWhatTheImageHolds)
{
    const ReadCase&      c = GetParam();
    FakeOwner            owner(1, 8, 0);
    StateChunkSerializer ser(owner);
    EXPECT_EQ(read_exact(ser, c._make()), c._ret);
    EXPECT_EQ(owner._nbr_prog_applied, c._prog ? 1 : 0);
    EXPECT_EQ(owner._name, c._prog ? "Loaded" : "Current");
    EXPECT_EQ(owner._nbr_bank_applied, c._bank ? 1 : 0);
    EXPECT_EQ(owner._hp._nbr_set, c._malv ? 6 : 0);
    EXPECT_EQ(owner._ovrspl, c._malv ? 2 : 1);
    EXPECT_EQ(owner._chn, c._malv ? 3 : -1);
    if (c._malv)
    {
        const FakeHp& hp = owner._hp;
        // The values written by ImageBuilder::malv; 5 is at offset 6, -3 at 8 and 12 at 10, which
        // fixes the order of the 16-bit fields.
        EXPECT_DOUBLE_EQ(hp._param_arr[StateChunk::HP_SENSIT].get_val_nat(), 1.5);
        EXPECT_DOUBLE_EQ(hp._param_arr[StateChunk::HP_MIDI_CH].get_val_nat(), 5);
        EXPECT_DOUBLE_EQ(hp._param_arr[StateChunk::HP_MODE].get_val_nat(), -3);
        EXPECT_DOUBLE_EQ(hp._param_arr[StateChunk::HP_OFFSET].get_val_nat(), 12);
        EXPECT_DOUBLE_EQ(hp._param_arr[StateChunk::HP_TIME].get_val_nat(), 7.25);
        EXPECT_DOUBLE_EQ(hp._param_arr[StateChunk::HP_MASTER_VOL].get_val_nat(), -8.5);
        EXPECT_DOUBLE_EQ(hp._param_arr[0].get_val_nat(), 0);  // polyphony is not in the image
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StateChunkRead, ::testing::ValuesIn(read_case_arr),
                         [](const ::testing::TestParamInfo<ReadCase>& i)
                         { return std::string(i.param._name_0); });

TEST(StateChunkReadBytes, OversamplingAndChannelBytes)
{
    struct Row
    {
        int _byte, _ovrspl;
    };
    // The byte is read as signed and held to 1 or 2: 7 gives 2, while 0xFF is -1 and gives 1.
    const Row ovr_arr[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {5, 2}, {7, 2}, {0xFF, 1}, {0x80, 1}};
    for (const Row& r : ovr_arr)
    {
        FakeOwner            owner(1, 8, 0);
        StateChunkSerializer ser(owner);
        // -1 because Sett and Bank are missing; the settings are applied all the same.
        EXPECT_EQ(read_exact(ser, ImageBuilder{}.piid().malv(r._byte)._img), -1);
        EXPECT_EQ(owner._ovrspl, r._ovrspl) << r._byte;
    }
    // Signed again, held to -1 to 15: 16 gives 15 and 0x80, which is -128, gives -1. The expected
    // channel sits in the _ovrspl field of the row.
    const Row chn_arr[] = {{0xFF, -1}, {0, 0},     {15, 15},  {16, 15},
                           {0x7F, 15}, {0x80, -1}, {0xFE, -1}};
    for (const Row& r : chn_arr)
    {
        FakeOwner            owner(1, 8, 0);
        StateChunkSerializer ser(owner);
        EXPECT_EQ(read_exact(ser, ImageBuilder{}.piid().malv(1, r._byte)._img), -1);
        EXPECT_EQ(owner._chn, r._ovrspl) << r._byte;
    }
}

TEST(StateChunkReadBytes, NonFiniteValuesTakeTheDefaultAndTheTailIsIgnored)
{
    const float bad_arr[] = {std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity()};
    for (float bad : bad_arr)
    {
        FakeOwner owner(1, 8, 0);
        // 9 is neither the default nor a value in the image, so the check shows that the default
        // was written and not that the old value stayed.
        owner.set_hp_nat(StateChunk::HP_SENSIT, 9);
        StateChunkSerializer ser(owner);
        Bytes                img = ImageBuilder{}.piid().malv(1, 0, bad)._img;
        // Fills the last 16 data bytes of Malv, which the reader has to ignore.
        std::memset(img.data() + img.size() - 16, 0xFF, 16);
        EXPECT_EQ(read_exact(ser, img), -1);
        EXPECT_DOUBLE_EQ(owner._hp._param_arr[StateChunk::HP_SENSIT].get_val_nat(),
                         StateChunk::HP_SENSIT);
        EXPECT_DOUBLE_EQ(owner._hp._param_arr[StateChunk::HP_TIME].get_val_nat(), 7.25);
    }
    // Out of the parameter's range: held to it.
    FakeOwner            owner(1, 8, 0);
    StateChunkSerializer ser(owner);
    // Far beyond what the parameter can hold, so it ends at the top, 32.
    EXPECT_EQ(read_exact(ser, ImageBuilder{}.piid().malv(1, 0, 1e6f)._img), -1);
    EXPECT_DOUBLE_EQ(owner._hp._param_arr[StateChunk::HP_SENSIT].get_val_nat(), 32);
}

TEST(StateChunkReadBytes, CutImagesNeverReadPastTheirLength)
{
    const Bytes full = ImageBuilder{}.piid().sett(small_prog()).bank(small_bank()).malv()._img;
    // Chunk boundaries: a cut there leaves a shorter but whole image.
    std::vector<size_t> bound_arr;
    for (size_t pos = 0; pos + 8 <= full.size();)
    {
        // pos is at a chunk header; the next one lies 8 bytes plus the data size further. Offset 0
        // goes in first, so the search below finds a boundary for any cut.
        bound_arr.push_back(pos);
        pos += 8 + basic::read_be_u32(full.data() + pos + 4);
    }
    bound_arr.push_back(full.size());
    for (size_t len = 0; len < full.size(); ++len)
    {
        FakeOwner            owner(1, 8, 0);
        StateChunkSerializer ser(owner);
        const int            ret = read_exact(ser, Bytes(full.begin(), full.begin() + long(len)));
        // Fewer than 8 bytes behind a whole chunk are no chunk: the image ends there.
        const size_t last = *(std::upper_bound(bound_arr.begin(), bound_arr.end(), len) - 1);
        // Cuts from 12 to 19 leave a whole PIID and some spare bytes, and are skipped. At 20 the
        // header of Sett is complete but its data is missing, so the read must fail and apply
        // nothing. Below 12 PIID itself is incomplete, so those cuts are checked too.
        if (len >= 12 && len - last < 8) { continue; }
        EXPECT_LT(ret, 0) << len;
        EXPECT_TRUE(owner.nothing_applied()) << len;
    }
}

TEST(StateChunkReadBytes, LengthBeyondTheMaximumIsWalkedOnlyToIt)
{
    FakeOwner            src(2, 8, 4);
    StateChunkSerializer ser_src(src);
    Bytes                img = write_image(ser_src);
    // A chunk straddling the maximum size is outside the image.
    img.resize(size_t(MAX_SIZE) + 100, 0);
    // The header fills the last 8 bytes below the maximum. Its 50 bytes of data would fit in the
    // longer buffer, so only the maximum puts them out of bounds.
    const long tail = MAX_SIZE - 8;
    std::memcpy(img.data() + tail, "Bank", 4);
    basic::write_be_u32(img.data() + tail + 4, 50);
    FakeOwner            dst(1, 8, 0);
    StateChunkSerializer ser_dst(dst);
    EXPECT_EQ(read_exact(ser_dst, img), -3);  // "Bank" twice
    // The same overrun under an unknown identifier: with no repeat to report first, the size is
    // what gets refused.
    std::memcpy(img.data() + tail, "Zzzz", 4);
    EXPECT_EQ(read_exact(ser_dst, img), -1);  // runs past the maximum
    EXPECT_TRUE(dst.nothing_applied());
}

}  // namespace
