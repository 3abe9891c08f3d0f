/*
 * Checks how a bank of programs is written to and read from memory, resized, copied and filled
 * without allocating. The cases mainly build a bank with make_bank, turn it into bytes with
 * image_of and compare images, so a difference in a name, flag, value or extra byte shows as one
 * mismatch. An image is big-endian: a count, a slot size, then slots of equal size. The refusal
 * tests damage or shorten such an image, place it in an ExactBuf and expect the target bank to
 * stay as it was.
 */
#include "mppi/core/prog/BankManager.h"

#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

std::vector<unsigned char> image_of(const mppi::BankManager& bank)
{
    std::vector<unsigned char> img(size_t(bank.get_object_size()), 0);
    // EXPECT rather than ASSERT, which needs a function returning void. The buffer was sized by
    // get_object_size(), so that size and the bytes written have to agree.
    EXPECT_EQ(bank.write_to_memory(img.data()), 0);
    return img;
}

// nbr_prog programs of n values and e extra bytes, each with its own name, values and flags.
mppi::BankManager make_bank(int nbr_prog, int nbr_param, long nbr_extra)
{
    mppi::BankManager bank(nbr_prog);
    for (int i = 0; i < nbr_prog; ++i)
    {
        mppi::ProgramSlot& prog = bank[i];
        prog.set_name(std::string("P").append(std::to_string(i)));
        prog.set_flags(i);
        prog.set_nbr_param(nbr_param);
        // Dividing by 4096, a power of two, keeps the values exact in a float, so the tests can
        // compare them with EXPECT_EQ. Program 11, value 1215 gives 2315 / 4096, still below 1.
        for (int k = 0; k < nbr_param; ++k) { prog[k] = float(i * 100 + k) / 4096; }
        prog.set_extra_byte_size(nbr_extra);
        for (long k = 0; k < nbr_extra; ++k) { prog.set_extra_byte(k, uint8_t(i + k)); }
    }
    return bank;
}

// Exactly the given bytes on the heap, so a read past them shows under the sanitizer.
struct ExactBuf
{
    // len must not exceed src.size(), as that many bytes are copied. A length of 0 still allocates
    // one byte but copies nothing.
    explicit ExactBuf(const std::vector<unsigned char>& src, size_t len)
        : _buf(new unsigned char[std::max<size_t>(len, 1)])
    {
        std::copy(src.begin(), src.begin() + long(len), _buf.get());
    }
    std::unique_ptr<unsigned char[]> _buf;
};

void put_u32(std::vector<unsigned char>& img, size_t pos, uint32_t val)
{
    img[pos]     = uint8_t(val >> 24);
    img[pos + 1] = uint8_t(val >> 16);
    img[pos + 2] = uint8_t(val >> 8);
    img[pos + 3] = uint8_t(val);
}

}  // namespace

TEST(BankManager, NewBankHasThe84ByteImage)
{
    const mppi::BankManager bank;
    ASSERT_EQ(bank.get_nbr_prog(), 1);
    EXPECT_EQ(mppi::BankManager::get_header_size(), 8);

    std::vector<unsigned char> expected(84, 0);
    // Only the low bytes of the big-endian fields are set: bytes 0 to 3 are the count, 4 to 7 the
    // slot size. The program starts at 8 and its name at 20, so 12 bytes of fields and 64 of name
    // give the slot size of 76.
    expected[3]            = 1;   // count
    expected[7]            = 76;  // slot size
    expected[13]           = 64;  // the program's name field size
    const std::string name = "Default";
    std::copy(name.begin(), name.end(), expected.begin() + 20);
    EXPECT_EQ(image_of(bank), expected);
}

TEST(BankManager, ProductBankIs260744Bytes)
{
    // One slot takes 76 bytes of fields and name, 1216 * 4 of values and 16788 extra bytes, 21728
    // or 0x54E0 in all. Twelve slots and the header give 12 * 21728 + 8 = 260744.
    const mppi::BankManager bank = make_bank(12, 1216, 16788);
    EXPECT_EQ(bank.get_object_size(), 260744);
    const auto img = image_of(bank);
    EXPECT_EQ(std::vector<unsigned char>(img.begin(), img.begin() + 8),
              (std::vector<unsigned char>{0, 0, 0, 12, 0, 0, 0x54, 0xE0}));  // 21728
}

TEST(BankManager, WriteThenReadRoundTrips)
{
    const mppi::BankManager bank = make_bank(12, 1216, 16788);
    const auto              img  = image_of(bank);
    mppi::BankManager       back;
    ASSERT_EQ(back.read_from_memory(img.data(), long(img.size())), 0);
    ASSERT_EQ(back.get_nbr_prog(), 12);
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_STREQ(back[i].get_name(), bank[i].get_name());
        EXPECT_EQ(back[i].get_flags(), i);
        EXPECT_EQ(back[i][1215], bank[i][1215]);
        EXPECT_EQ(back[i].get_extra_byte(16787), bank[i].get_extra_byte(16787));
    }
    EXPECT_EQ(image_of(back), img);
}

struct ResizeCase
{
    const char* name;
    int         nbr_in_image;
    int         nbr_before;
};

class BankManagerResize : public ::testing::TestWithParam<ResizeCase>
{
};

TEST_P(BankManagerResize, ReadTakesTheImagesCount)
{
    const ResizeCase& c    = GetParam();
    const auto        img  = image_of(make_bank(c.nbr_in_image, 2, 1));
    // The old programs have 7 values and 7 extra bytes, the image's have 2 and 1, so anything left
    // over from before would change the final image.
    mppi::BankManager bank = make_bank(c.nbr_before, 7, 7);
    ASSERT_EQ(bank.read_from_memory(img.data(), long(img.size())), 0);
    ASSERT_EQ(bank.get_nbr_prog(), c.nbr_in_image);
    for (int i = 0; i < c.nbr_in_image; ++i)
    {
        EXPECT_EQ(bank[i].get_nbr_param(), 2);
        EXPECT_EQ(bank[i].get_name(), std::string("P").append(std::to_string(i)));
    }
    EXPECT_EQ(image_of(bank), img);
}

INSTANTIATE_TEST_SUITE_P(Images, BankManagerResize,
                         ::testing::Values(ResizeCase{"ThreeIntoOne", 3, 1},
                                           ResizeCase{"OneIntoThree", 1, 3},
                                           ResizeCase{"EmptyIntoThree", 0, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BankManager, EmptyBankWritesItsHeaderOnly)
{
    mppi::BankManager bank(0);
    EXPECT_EQ(bank.get_nbr_prog(), 0);
    EXPECT_EQ(bank.get_slot_size(), 0);
    EXPECT_EQ(bank.get_object_size(), 8);
    EXPECT_EQ(image_of(bank), std::vector<unsigned char>(8, 0));

    bank = make_bank(2, 1, 1);
    bank.set_nbr_prog(0);
    EXPECT_EQ(image_of(bank), std::vector<unsigned char>(8, 0));
}

TEST(BankManager, SetNbrProgAppendsDefaultsAndDropsFromTheEnd)
{
    mppi::BankManager bank = make_bank(2, 3, 0);
    bank.set_nbr_prog(4);
    EXPECT_STREQ(bank[1].get_name(), "P1");
    EXPECT_STREQ(bank[3].get_name(), "Default");
    EXPECT_EQ(bank[3].get_nbr_param(), 0);
    bank.set_nbr_prog(1);
    ASSERT_EQ(bank.get_nbr_prog(), 1);
    EXPECT_STREQ(bank[0].get_name(), "P0");
}

TEST(BankManager, StoreKeepsTheBanksFlagsLoadKeepsTheTargets)
{
    // Program i carries flags i, so slot 1 must still hold 1 after the store, not 77, and out must
    // keep its 55 rather than take the 2 of slot 2.
    mppi::BankManager bank = make_bank(3, 2, 2);
    mppi::ProgramSlot prog;
    prog.set_name("New");
    prog.set_flags(77);
    bank.store(1, prog);
    EXPECT_STREQ(bank[1].get_name(), "New");
    EXPECT_EQ(bank[1].get_flags(), 1);

    mppi::ProgramSlot out;
    out.set_flags(55);
    bank.load(2, out);
    EXPECT_STREQ(out.get_name(), "P2");
    EXPECT_EQ(out[1], bank[2][1]);
    EXPECT_EQ(out.get_flags(), 55);
}

// A bank written with programs of two sizes stays readable: every slot holds its program.
TEST(BankManager, SlotSizeHoldsTheLargestProgram)
{
    mppi::BankManager bank = make_bank(3, 1, 0);
    bank[2].set_nbr_param(10);
    // Program 2 needs 76 + 10 * 4 = 116 bytes and sets the slot size for all three; programs 0 and
    // 1 need only 80 and leave the rest of their slots unused.
    EXPECT_EQ(bank.get_slot_size(), 76 + 40);
    const auto        img = image_of(bank);
    mppi::BankManager back;
    ASSERT_EQ(back.read_from_memory(img.data(), long(img.size())), 0);
    EXPECT_EQ(back[0].get_nbr_param(), 1);
    EXPECT_EQ(back[2].get_nbr_param(), 10);
}

TEST(BankManager, StoreAndLoadIntoReservedMemoryAllocateNothing)
{
    const mppi::BankManager src = make_bank(2, 1216, 16788);
    mppi::BankManager       bank(12);
    // Both sides are reserved before the guard exists, so the stores and the load only copy into
    // memory already held. Slot 11 receives src[1], as 11 % 2 is 1, which is what the last check
    // compares.
    bank.reserve_memory(1216, 16788);
    mppi::ProgramSlot out;
    out.reserve_nbr_param(1216);
    out.reserve_extra_byte_size(16788);

    tvx::test::AllocGuard guard;
    for (int i = 0; i < 12; ++i) { bank.store(i, src[i % 2]); }
    bank.load(11, out);
    EXPECT_EQ(guard.get_count(), 0u);
    EXPECT_EQ(out[1215], src[1][1215]);
}

TEST(BankManager, CopyOfABankOfOneSizeReusesItsStorage)
{
    const mppi::BankManager src = make_bank(12, 1216, 16788);
    mppi::BankManager       dst(12);
    dst.reserve_memory(1216, 16788);
    tvx::test::AllocGuard guard;
    dst = src;
    EXPECT_EQ(guard.get_count(), 0u);
    EXPECT_EQ(dst[5].get_flags(), 5);  // a bank copy is whole
    EXPECT_EQ(image_of(dst), image_of(src));
}

struct DamagedBank
{
    const char* name;
    // Damages a valid image of three programs of two values and one extra byte.
    void (*damage)(std::vector<unsigned char>& img);
};

class BankManagerDamaged : public ::testing::TestWithParam<DamagedBank>
{
};

// Program images are 85 bytes; the first is at 8, its value count at 8 + 6.
INSTANTIATE_TEST_SUITE_P(
    Images, BankManagerDamaged,
    ::testing::Values(
        DamagedBank{"CountTopBit", [](auto& img) { put_u32(img, 0, 0x80000003u); }},
        DamagedBank{"SlotSizeTopBit", [](auto& img) { put_u32(img, 4, 0x80000055u); }},
        DamagedBank{"CountRunsPastData", [](auto& img) { put_u32(img, 0, 4); }},
        DamagedBank{"HugeCountAndSlot", [](auto& img) { put_u32(img, 0, 0x7FFFFFFF); }},
        DamagedBank{"ZeroSlotSize",
                    [](auto& img)
                    {
                        // A million slots of 0 bytes take no room, so comparing count times slot
                        // size with the data length would let this through; the slot size itself
                        // has to be checked.
                        put_u32(img, 0, 1000000);
                        put_u32(img, 4, 0);
                    }},
        DamagedBank{"SlotSmallerThanProgram",
                    [](auto& img)
                    {
                        put_u32(img, 0, 1);
                        put_u32(img, 4, 84);
                    }},
        DamagedBank{"ExtraBytesPastSlot", [](auto& img) { put_u32(img, 8 + 85 + 8, 2); }},
        DamagedBank{"ExtraCountPastData",
                    [](auto& img) { put_u32(img, 8 + 2 * 85 + 8, 0xFFFFFFF0u); }},
        DamagedBank{"ValueCountTopBit",
                    [](auto& img)
                    {
                        // The value count becomes 0x8002, negative as a signed 16-bit number and
                        // 32770 as an unsigned one. Neither may be accepted.
                        img[8 + 6] = 0x80;
                        img[8 + 7] = 0x02;
                    }},
        DamagedBank{"NameSizeTopBit", [](auto& img) { img[8 + 85 + 4] = 0xFF; }},
        DamagedBank{"ShorterThanHeader", [](auto& img) { img.resize(7); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(BankManagerDamaged, IsRefusedWithoutChange)
{
    std::vector<unsigned char> img = image_of(make_bank(3, 2, 1));
    // Fixes the layout the damage functions rely on: slots of 76 + 2 * 4 + 1 = 85 bytes at 8, 93
    // and 178. ExtraBytesPastSlot, for one, hits the second slot, where 2 extra bytes would need
    // 86 and reach into the third.
    ASSERT_EQ(img.size(), 8u + 3 * 85);
    GetParam().damage(img);
    const ExactBuf buf(img, img.size());

    // The target differs from the image in count and sizes, so even a partly applied read would
    // show in the comparison below.
    mppi::BankManager bank   = make_bank(2, 4, 4);
    const auto        before = image_of(bank);
    EXPECT_NE(bank.read_from_memory(buf._buf.get(), long(img.size())), 0);
    EXPECT_EQ(image_of(bank), before);
}

TEST(BankManager, TruncatedImageIsRefusedAtEveryLength)
{
    const auto img = image_of(make_bank(12, 3, 5));
    ASSERT_EQ(img.size(), 8u + 12 * 93);
    mppi::BankManager bank;
    // Runs from 0 to one byte short of the whole 1124, so cuts in the header, inside a slot and at
    // slot boundaries are all tried. The bank is reused: its count of 1 has to survive every
    // refusal.
    for (size_t len = 0; len < img.size(); ++len)
    {
        const ExactBuf buf(img, len);
        ASSERT_NE(bank.read_from_memory(buf._buf.get(), long(len)), 0) << len;
        ASSERT_EQ(bank.get_nbr_prog(), 1) << len;
    }
    const ExactBuf whole(img, img.size());
    EXPECT_EQ(bank.read_from_memory(whole._buf.get(), long(img.size())), 0);
    EXPECT_EQ(bank.get_nbr_prog(), 12);
}

// Every byte of a valid image flipped in several ways: each image is either refused or read
// into a bank whose own image reads back the same. Meant to run under the address sanitizer.
TEST(BankImageMutation, EveryByteFlipIsRefusedOrReadWhole)
{
    const auto img         = image_of(make_bank(3, 2, 3));
    int        nbr_refused = 0;
    for (size_t pos = 0; pos < img.size(); ++pos)
    {
        // The lowest bit, a middle bit, the top bit and the whole byte: with 8 + 3 * 87 = 269
        // bytes this makes 1076 images.
        for (const unsigned char mask : {0x01, 0x10, 0x80, 0xFF})
        {
            std::vector<unsigned char> bad = img;
            bad[pos] ^= mask;
            const ExactBuf    buf(bad, bad.size());
            mppi::BankManager bank;
            if (bank.read_from_memory(buf._buf.get(), long(bad.size())) != 0)
            {
                ++nbr_refused;
                continue;
            }
            const auto        again = image_of(bank);
            mppi::BankManager back;
            ASSERT_EQ(back.read_from_memory(again.data(), long(again.size())), 0) << pos;
            EXPECT_EQ(image_of(back), again) << pos;

            mppi::ProgramSlot prog;
            const long        skip = std::min<long>(8, long(bad.size()));
            // Reads the first program on its own, with the rest of the buffer as its length
            // instead of one slot. The result is ignored: only a read outside the buffer matters
            // here.
            prog.read_from_memory(buf._buf.get() + skip, long(bad.size()) - skip);
        }
    }
    EXPECT_GT(nbr_refused, 0);
}

TEST(BankManager, ParkedProgramsLetBanksGrowAndShrinkWithoutAllocating)
{
    mppi::BankManager bank(12);
    // Covers all twelve programs and more than the loop uses, 1280 values against 1216 and 17812
    // extra bytes against 16788, so setting the sizes again after each change of count needs no
    // new memory.
    bank.reserve_bank(12, 1280, 17812);
    const int counts[] = {1, 12, 5, 7, 12, 2, 1};
    for (int nbr : counts)
    {
        tvx::test::AllocGuard guard;
        bank.set_nbr_prog_parked(nbr);
        for (int i = 0; i < nbr; ++i)
        {
            bank[i].set_nbr_param(1216);
            bank[i].set_extra_byte_size(16788);
        }
        EXPECT_EQ(guard.get_count(), 0u) << nbr;
        EXPECT_EQ(bank.get_nbr_prog(), nbr);
    }
}

TEST(BankManager, ParkedProgramsKeepTheirContent)
{
    mppi::BankManager bank(3);
    bank.reserve_bank(3, 16, 0);
    for (int i = 0; i < 3; ++i)
    {
        bank[i].set_nbr_param(2);
        bank[i][0] = float(i);
    }
    // Programs 1 and 2 leave the bank but are kept, so growing back to 3 shows their old values,
    // where set_nbr_prog() would append defaults.
    bank.set_nbr_prog_parked(1);
    bank.set_nbr_prog_parked(3);
    EXPECT_EQ(bank[2][0], 2.f);
    EXPECT_EQ(bank[1][0], 1.f);
    // Beyond the reservation the bank still grows, with default programs.
    bank.set_nbr_prog_parked(5);
    EXPECT_EQ(bank.get_nbr_prog(), 5);
    EXPECT_EQ(bank[4].get_nbr_param(), 0);
}
