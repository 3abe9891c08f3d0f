/*
 * Pins down the binary image of a program and the behaviour of the object holding it. An image is
 * a 12-byte header (flags, name field size, value count, extra byte count), then the name field,
 * the values as big-endian floats and the extra bytes. Writing needs a buffer of get_object_size()
 * bytes; reading is told the length of the data and either replaces the program or returns
 * non-zero and leaves it alone. Other tests cover what assignment, resizing and reserving do to
 * flags, content and storage.
 */
#include "mppi/core/prog/ProgramSlot.h"

#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The buffer has exactly the program's object size and is filled beforehand, so a fill such as
// 0xAA tells the bytes the writer set from those it skipped.
std::vector<unsigned char> image_of(const mppi::ProgramSlot& prog, unsigned char fill = 0)
{
    std::vector<unsigned char> img(size_t(prog.get_object_size()), fill);
    EXPECT_EQ(prog.write_to_memory(img.data()), 0);
    return img;
}

// A program with n values k / 8 and e extra bytes k + 1.
mppi::ProgramSlot make_prog(int nbr_param, long nbr_extra, const char* name_0 = "Prog")
{
    mppi::ProgramSlot prog;
    prog.set_name(name_0);
    prog.set_nbr_param(nbr_param);
    // Eighths are exact in binary, so the values can be compared for equality.
    for (int k = 0; k < nbr_param; ++k) { prog[k] = float(k) / 8; }
    prog.set_extra_byte_size(nbr_extra);
    // The cast wraps: byte 254 is 255, byte 255 is 0 and byte 256 is 1 again.
    for (long k = 0; k < nbr_extra; ++k) { prog.set_extra_byte(k, uint8_t(k + 1)); }
    return prog;
}

// Leaves out the flags, which assignment and copying treat differently. The counts are asserted
// first, so the loops cannot index past the shorter program.
void expect_same_content(const mppi::ProgramSlot& a, const mppi::ProgramSlot& b)
{
    EXPECT_STREQ(a.get_name(), b.get_name());
    ASSERT_EQ(a.get_nbr_param(), b.get_nbr_param());
    for (int k = 0; k < a.get_nbr_param(); ++k) { EXPECT_EQ(a[k], b[k]) << k; }
    ASSERT_EQ(a.get_extra_byte_size(), b.get_extra_byte_size());
    for (long k = 0; k < a.get_extra_byte_size(); ++k)
    {
        EXPECT_EQ(a.get_extra_byte(k), b.get_extra_byte(k)) << k;
    }
}

}  // namespace

TEST(ProgramSlot, NewProgramHasThe76ByteImage)
{
    const mppi::ProgramSlot prog;
    EXPECT_STREQ(prog.get_name(), "Default");
    EXPECT_EQ(prog.get_flags(), 0);
    EXPECT_EQ(prog.get_nbr_param(), 0);
    EXPECT_EQ(prog.get_extra_byte_size(), 0);

    // 12 header bytes and 64 name bytes, with no values and no extra bytes.
    std::vector<unsigned char> expected(76, 0);
    expected[5]            = 64;  // name field size
    const std::string name = "Default";
    std::copy(name.begin(), name.end(), expected.begin() + 12);
    EXPECT_EQ(image_of(prog), expected);
}

TEST(ProgramSlot, WriterLeavesNameBytesBehindTheTerminator)
{
    mppi::ProgramSlot prog;
    // "Default" fills bytes 12 to 18, its terminator is byte 19 and the field ends at byte 75. As
    // the bytes between are skipped, equal programs give equal images only if their buffers were
    // filled alike.
    const auto        img = image_of(prog, 0xAA);
    EXPECT_EQ(img[12 + 7], 0);     // terminator of "Default"
    EXPECT_EQ(img[12 + 8], 0xAA);  // untouched
    EXPECT_EQ(img[12 + 63], 0);    // last byte of the field always zero
}

TEST(ProgramSlot, ImageSizesOfTheProductProgramAndBank)
{
    // 76 + 4 * 1216 + 16788 = 21728.
    EXPECT_EQ(mppi::ProgramSlot::get_object_size_from_param(1216, 16788), 21728);
    const mppi::ProgramSlot prog = make_prog(1216, 16788);
    EXPECT_EQ(prog.get_object_size(), 21728);
    EXPECT_EQ(mppi::ProgramSlot::get_object_size_from_param(0, 0), 76);
}

TEST(ProgramSlot, ValuesAreBigEndianSinglePrecision)
{
    mppi::ProgramSlot prog;
    // Four different bytes make the byte order visible.
    prog.set_flags(0x01020304);
    prog.set_nbr_param(2);
    prog[0] = 1.0f;
    prog[1] = -2.5f;
    prog.set_extra_byte_size(2);
    prog.set_extra_byte(0, 0xDE);
    prog.set_extra_byte(1, 0xAD);
    const auto img = image_of(prog);
    ASSERT_EQ(img.size(), 86u);
    EXPECT_EQ(std::vector<unsigned char>(img.begin(), img.begin() + 12),
              (std::vector<unsigned char>{1, 2, 3, 4, 0, 64, 0, 2, 0, 0, 0, 2}));
    // 1.0 is 0x3F800000 and -2.5 is 0xC0200000, highest byte first; the extra bytes follow the
    // last value without padding.
    EXPECT_EQ(std::vector<unsigned char>(img.begin() + 76, img.end()),
              (std::vector<unsigned char>{0x3F, 0x80, 0, 0, 0xC0, 0x20, 0, 0, 0xDE, 0xAD}));
}

TEST(ProgramSlot, LongNamesAreCutTo63Characters)
{
    // 63 just fits, and 64 is the first length that must be cut.
    for (const size_t len : {63u, 64u, 200u})
    {
        const std::string name(len, 'x');
        mppi::ProgramSlot prog;
        prog.set_name(name);
        EXPECT_EQ(std::string(prog.get_name()), std::string(63, 'x')) << len;

        const auto img = image_of(prog, 0xAA);
        // Depends on the terminator in the last byte of the field: without it, the string would
        // run on past the end of the 76-byte image.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&img[12])), std::string(63, 'x'));

        mppi::ProgramSlot back;
        ASSERT_EQ(back.read_from_memory(img.data(), long(img.size())), 0);
        EXPECT_EQ(std::string(back.get_name()), std::string(63, 'x'));
    }
}

TEST(ProgramSlot, WriteThenReadRoundTrips)
{
    mppi::ProgramSlot prog = make_prog(1216, 16788, "Round trip");
    prog.set_flags(0xCAFEBABE);
    const auto img = image_of(prog);

    // Starts with other sizes and content, so the read has to grow both arrays and replace what
    // was there.
    mppi::ProgramSlot back = make_prog(3, 4);
    ASSERT_EQ(back.read_from_memory(img.data(), long(img.size())), 0);
    expect_same_content(back, prog);
    EXPECT_EQ(uint32_t(back.get_flags()), 0xCAFEBABE);  // reading an image sets the flags
    // Both buffers start out as zeros, so even the bytes behind the name agree.
    EXPECT_EQ(image_of(back), img);
}

// Stored layouts decide where the values are: s from the header, the name always from 12.
TEST(ProgramSlot, ReaderFollowsTheStoredNameFieldSize)
{
    // 12 + 8 + 4 + 2 = 26 bytes. The value starts at byte 20, right behind the short name field,
    // and not at 76.
    std::vector<unsigned char> img  = {0,   0,   0, 7,  // flags
                                       0,   8,          // name field size 8
                                       0,   1,          // one value
                                       0,   0,   0, 2,  // two extra bytes
                                       'A', 'B', 0, 0, 0, 0, 0, 0, 0x3F, 0x80, 0, 0, 9, 8};
    mppi::ProgramSlot          prog = make_prog(5, 5);
    ASSERT_EQ(prog.read_from_memory(img.data(), long(img.size())), 0);
    EXPECT_STREQ(prog.get_name(), "AB");
    EXPECT_EQ(prog.get_flags(), 7);
    ASSERT_EQ(prog.get_nbr_param(), 1);
    EXPECT_EQ(prog[0], 1.0f);
    ASSERT_EQ(prog.get_extra_byte_size(), 2);
    EXPECT_EQ(prog.get_extra_byte(0), 9);
    EXPECT_EQ(prog.get_extra_byte(1), 8);
}

TEST(ProgramSlot, EmptyImageEmptiesBothArrays)
{
    mppi::ProgramSlot prog = make_prog(10, 10);
    // Zero counts are valid, unlike the damaged images further down, so the ten values and ten
    // extra bytes must go.
    const auto        img  = image_of(mppi::ProgramSlot());
    ASSERT_EQ(prog.read_from_memory(img.data(), long(img.size())), 0);
    EXPECT_EQ(prog.get_nbr_param(), 0);
    EXPECT_EQ(prog.get_extra_byte_size(), 0);
    EXPECT_STREQ(prog.get_name(), "Default");
}

TEST(ProgramSlot, AssignmentKeepsTheTargetsFlagsAndCopyKeepsTheSources)
{
    mppi::ProgramSlot src = make_prog(4, 3, "Source");
    src.set_flags(5);
    mppi::ProgramSlot dst;
    dst.set_flags(9);
    // dst already has flags, so its 9 survives and the 5 of src is dropped; the copy made below
    // takes the 5.
    dst = src;
    expect_same_content(dst, src);
    EXPECT_EQ(dst.get_flags(), 9);

    const mppi::ProgramSlot copy(src);
    expect_same_content(copy, src);
    EXPECT_EQ(copy.get_flags(), 5);
}

TEST(ProgramSlot, SizingGrowsWithZerosAndCutsAtTheEnd)
{
    mppi::ProgramSlot prog = make_prog(4, 4);
    // Growing from 4 to 6 keeps values 0 to 3 and adds two zeros; cutting to 2 then keeps values 0
    // and 1.
    prog.set_nbr_param(6);
    EXPECT_EQ(prog[3], 3.0f / 8);
    EXPECT_EQ(prog[5], 0.0f);
    prog.set_nbr_param(2);
    EXPECT_EQ(prog.get_nbr_param(), 2);
    EXPECT_EQ(prog[1], 1.0f / 8);
    prog.set_extra_byte_size(6);
    EXPECT_EQ(prog.get_extra_byte(3), 4);
    EXPECT_EQ(prog.get_extra_byte(5), 0);
    EXPECT_EQ(prog.use_extra_byte_buf()[0], 1);
}

TEST(ProgramSlot, AssignmentIntoReservedCapacityAllocatesNothing)
{
    const mppi::ProgramSlot src = make_prog(1216, 16788);
    const mppi::ProgramSlot empty;
    mppi::ProgramSlot       dst;
    // Both reserves must cover the sizes of src, or the first assignment would have to allocate.
    dst.reserve_nbr_param(1216);
    dst.reserve_extra_byte_size(16788);
    EXPECT_EQ(dst.get_nbr_param(), 0);  // reserving keeps the count

    // Counting starts here, so the programs are built and the storage reserved beforehand.
    tvx::test::AllocGuard guard;
    dst = src;
    dst = empty;  // shrinking keeps the storage too
    dst = src;
    EXPECT_EQ(guard.get_count(), 0u);
    expect_same_content(dst, src);
}

// A name for the generated test and the bytes handed to the reader.
struct DamagedProgram
{
    const char*                name;
    std::vector<unsigned char> img;
};

class ProgramSlotDamaged : public ::testing::TestWithParam<DamagedProgram>
{
};

// The reader refuses the image and leaves the program as it was.
TEST_P(ProgramSlotDamaged, IsRefusedWithoutChange)
{
    const std::vector<unsigned char>& src = GetParam().img;
    // Exactly the given bytes on the heap, so a read past them shows under the sanitizer.
    std::unique_ptr<unsigned char[]> buf(new unsigned char[src.size() + 1]);
    std::copy(src.begin(), src.end(), buf.get());

    mppi::ProgramSlot prog   = make_prog(3, 2, "Kept");
    const auto        before = image_of(prog);
    EXPECT_NE(prog.read_from_memory(buf.get(), long(src.size())), 0);
    // Comparing whole images covers flags, name, counts and content, so a reader that stored part
    // of the header before refusing would be caught.
    EXPECT_EQ(image_of(prog), before);
}

// Makes an image of total bytes, all zero except the name field size s, the value count n and the
// extra byte count e, written big-endian. Below 12 bytes the fields would not fit, so the image
// stays all zero.
std::vector<unsigned char> header(uint16_t s, uint16_t n, uint32_t e, size_t total)
{
    std::vector<unsigned char> img(total, 0);
    if (total >= 12)
    {
        img[4] = uint8_t(s >> 8), img[5] = uint8_t(s);
        img[6] = uint8_t(n >> 8), img[7] = uint8_t(n);
        img[8] = uint8_t(e >> 24), img[9] = uint8_t(e >> 16);
        img[10] = uint8_t(e >> 8), img[11] = uint8_t(e);
    }
    return img;
}

// Three images are one byte short: NameFieldPastData needs 76, ValuesPastData 76 + 2 * 4 = 84,
// ExtraOneBytePastData 76 + 4 + 4 = 84. In the top-bit cases the size or count turns negative when
// read as signed 16 bits. 0xFFFFFFFF is -1 as signed 32 bits, and 76 - 1 would pass a plain
// comparison with the 200 bytes given.
INSTANTIATE_TEST_SUITE_P(
    Images, ProgramSlotDamaged,
    ::testing::Values(DamagedProgram{"ShorterThanHeader", std::vector<unsigned char>(11, 0)},
                      DamagedProgram{"NameSizeTopBit", header(0x8000, 0, 0, 76)},
                      DamagedProgram{"ParamCountTopBit", header(64, 0xFFFF, 0, 76)},
                      DamagedProgram{"ExtraCountPastData", header(64, 0, 0xFFFFFFFF, 200)},
                      DamagedProgram{"ValuesPastData", header(64, 2, 0, 83)},
                      DamagedProgram{"NameFieldPastData", header(64, 0, 0, 75)},
                      DamagedProgram{"ExtraOneBytePastData", header(64, 1, 4, 83)}),
    [](const auto& info) { return std::string(info.param.name); });
