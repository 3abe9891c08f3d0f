/*
 * Saves and loads program banks through VtpbFileOp and checks the return codes, the bytes on disk
 * and the state left behind. make_bank builds recognisable banks, image_of turns a bank into bytes
 * so that two can be compared, and the fixture gives each test a temporary folder. The expected
 * sizes follow one layout: an 8-byte header (four letters and a big-endian length), 8 bytes
 * holding the program count and the slot size, then slots of 12 + 64 bytes plus 4 per parameter
 * and 1 per extra byte. A failed load must leave the destination bank unchanged, and a failed save
 * must leave the previous file in place.
 */
#include "mppi/core/prog/VtpbFileOp.h"

#include "basic/SerializableInterface.h"
#include "mppi/core/prog/BankConverterInterface.h"
#include "mppi/core/prog/BankManager.h"

#include "support/AllocGuard.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace vtpb_file_op_test
{
namespace
{

using mppi::BankManager;
using mppi::VtpbFileOp;
using Bytes = std::vector<unsigned char>;

// A bank of nbr_prog programs, each with its own name, flags, values and extra bytes.
BankManager make_bank(int nbr_prog, int nbr_param, long nbr_extra)
{
    BankManager bank(nbr_prog);
    for (int p = 0; p < nbr_prog; ++p)
    {
        mppi::ProgramSlot& prog = bank[p];
        prog.set_name("Prog " + std::to_string(p));
        // Flags above 0xFF, such as 0x10B for program 11, make a lost high byte or a swapped byte
        // order visible.
        prog.set_flags(0x100 + p);
        prog.set_nbr_param(nbr_param);
        // Dividing these small integers by 65536 is exact in float, so rounding cannot blur a
        // comparison: program 2, parameter 5 gives 2005 / 65536. Up to 1000 parameters, no two
        // programs share a value.
        for (int i = 0; i < nbr_param; ++i) { prog[i] = float(p * 1000 + i) / 65536.f; }
        prog.set_extra_byte_size(nbr_extra);
        // The cast wraps modulo 256, so a long run repeats: in program 1, extra byte 255 is 0
        // again.
        for (long i = 0; i < nbr_extra; ++i) { prog.set_extra_byte(i, uint8_t(p + i)); }
    }
    return bank;
}

// Two banks count as equal in these tests when their images match byte for byte. The buffer is
// sized from get_object_size, which must therefore cover all that write_to_memory writes.
Bytes image_of(const BankManager& bank)
{
    Bytes img(size_t(bank.get_object_size()), 0);
    bank.write_to_memory(img.data());
    return img;
}

// The iterator pair keeps embedded zero bytes, which a conversion from a C string would cut at.
std::string to_str(const Bytes& b) { return std::string(b.begin(), b.end()); }

Bytes file_bytes(const std::string& path)
{
    const std::string s = tvx::test::read_file(path);
    return Bytes(s.begin(), s.end());
}

// Answers with a fixed verdict and counts the whole-bank calls, so a test can tell that the
// converter was really asked.
class ConverterStub : public mppi::BankConverterInterface
{
public:
    explicit ConverterStub(bool accept_flag) : _accept_flag(accept_flag) {}
    bool convert_bank(BankManager& bank) override
    {
        ++_nbr_calls;
        // The new name is the visible trace of an accepted conversion. A bank with no programs has
        // no slot 0 to rename.
        if (_accept_flag && bank.get_nbr_prog() > 0) { bank[0].set_name("Converted"); }
        return _accept_flag;
    }
    bool convert_prog(mppi::ProgramSlot&) override { return _accept_flag; }

    bool _accept_flag;
    int  _nbr_calls = 0;
};

// An image whose writer reports failure.
class FailingImage : public basic::SerializableInterface
{
public:
    int  read_from_memory(const unsigned char*, long) override { return -1; }
    int  write_to_memory(unsigned char*) const override { return -1; }
    // A size above zero announces an image to write, so the failure comes from write_to_memory and
    // not from an empty object.
    long get_object_size() const override { return 16; }
};

// Caps the size of files this process writes, so a write fails part-way (EFBIG).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t max_size)
    {
        // By default SIGXFSZ ends the process. Ignoring it before the limit is lowered turns an
        // oversized write into an ordinary error return.
        _prev_handler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &_prev);
        rlimit lim   = _prev;
        // Only the soft limit changes. The hard limit stays, because an unprivileged process could
        // not raise it again in the destructor.
        lim.rlim_cur = max_size;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit()
    {
        // The limit goes back first, so no write can meet the small limit with the old signal
        // handler in place.
        setrlimit(RLIMIT_FSIZE, &_prev);
        std::signal(SIGXFSZ, _prev_handler);
    }

private:
    rlimit _prev               = {};
    void (*_prev_handler)(int) = nullptr;
};

// Each test gets a new fixture object and so a folder of its own, which is why the tests can
// expect exact entry counts.
class VtpbFileOpFixture : public ::testing::Test
{
protected:
    std::string path(const char* name_0) const { return _dir.get_path() + "/" + name_0; }
    std::string write(const char* name_0, const Bytes& content) const
    {
        const std::string p = path(name_0);
        tvx::test::write_file(p, to_str(content));
        return p;
    }
    // Everything in the folder, so leftover temporary files show.
    int count_entries() const
    {
        int n = 0;
        for (const std::string& f : list_dir()) { n += (f.empty() ? 0 : 1); }
        return n;
    }
    std::vector<std::string> list_dir() const;

    tvx::test::TempDir _dir{"tvx_vtpb"};
};

}  // namespace

// Skips the "." and ".." entries that readdir reports, so an empty folder gives an empty list.
std::vector<std::string> VtpbFileOpFixture::list_dir() const
{
    std::vector<std::string> res;
    DIR*                     d = opendir(_dir.get_path().c_str());
    while (const dirent* e = readdir(d))
    {
        const std::string n = e->d_name;
        if (n != "." && n != "..") { res.push_back(n); }
    }
    closedir(d);
    return res;
}

TEST_F(VtpbFileOpFixture, EveryErrorCodeLeavesTheDestinationAsItWas)
{
    const BankManager bank_12 = make_bank(12, 4, 3);
    const std::string good_12 = path("good12.zdm");
    ASSERT_EQ(VtpbFileOp::save_bank(good_12.c_str(), bank_12), 0);
    // Eleven programs with four parameters and a twelfth with three. The program count then
    // matches a bank of 12, and only the last program can reveal the difference.
    BankManager bank_odd = make_bank(11, 4, 3);
    bank_odd.set_nbr_prog(12);
    bank_odd[11]             = make_bank(1, 3, 3)[0];
    const std::string odd_12 = path("odd12.zdm");
    ASSERT_EQ(VtpbFileOp::save_bank(odd_12.c_str(), bank_odd), 0);
    const Bytes good_img  = file_bytes(good_12);
    Bytes       bad_magic = good_img;
    // The first three letters still match, so a check that stops short of the fourth byte would
    // let this image through.
    bad_magic[3]          = 'C';
    // A header that announces 8 bytes holding a count of 1 and a slot of 76: no program follows.
    const Bytes short_img{'V', 'T', 'P', 'B', 0, 0, 0, 8, 0, 0, 0, 1, 0, 0, 0, 76};

    ConverterStub refuse(false);
    FailingImage  failing;
    struct Case
    {
        const char*                      _name;
        int                              _expected;
        std::function<int(BankManager&)> _run;
    };
    // One row for each way to fail. The save rows ignore the bank they are handed, yet it is still
    // compared afterwards. The lambdas capture the locals above by reference, so they must run
    // inside this test.
    const Case case_arr[] = {
        {"LoadMissingFile", -1002,
         [&](BankManager& b)
         { return VtpbFileOp::load_bank(path("none.zdm").c_str(), b, nullptr, false); }},
        {"SaveIntoMissingFolder", -1002,
         [&](BankManager&) { return VtpbFileOp::save_bank(path("no/x.zdm").c_str(), bank_12); }},
        {"SaveHeaderCut", -1004,
         [&](BankManager&)
         {
             // Four bytes hold only half of the 8-byte header, so the save fails before the image.
             // The limit is lifted again when the lambda returns.
             FileSizeLimit lim(4);
             return VtpbFileOp::save_bank(path("cut4.zdm").c_str(), bank_12);
         }},
        {"SevenBytes", -1005,
         [&](BankManager& b)
         {
             // Seven bytes are one short of a header. The temporary path string lives until the
             // end of the full expression, so its c_str() is valid during the call.
             return VtpbFileOp::load_bank(
                 write("seven.zdm", Bytes(good_img.begin(), good_img.begin() + 7)).c_str(), b,
                 nullptr, false);
         }},
        {"ImageWriterFails", -1006,
         [&](BankManager&) { return VtpbFileOp::save_image(path("fail.zdm").c_str(), failing); }},
        {"ImageDamaged", -1007,
         [&](BankManager& b) {
             return VtpbFileOp::load_bank(write("short.zdm", short_img).c_str(), b, nullptr, false);
         }},
        {"SaveImageCut", -1008,
         [&](BankManager&)
         {
             // The header fits within 100 bytes but the image does not: a slot takes 76 + 16 + 3 =
             // 95 bytes, so the image needs 8 + 12 * 95 = 1148.
             FileSizeLimit lim(100);
             return VtpbFileOp::save_bank(path("cut100.zdm").c_str(), bank_12);
         }},
        {"HeaderOnlyWithLength84", -1009,
         [&](BankManager& b)
         {
             // The length of 84 would suit a bank with one plain program, but no byte follows the
             // header, so it exceeds what the file holds.
             return VtpbFileOp::load_bank(
                 write("eight.zdm", Bytes{'V', 'T', 'P', 'B', 0, 0, 0, 84}).c_str(), b, nullptr,
                 false);
         }},
        {"FourthMagicByteFromFile", -1010,
         [&](BankManager& b) {
             return VtpbFileOp::load_bank(write("magic.zdm", bad_magic).c_str(), b, nullptr, false);
         }},
        {"FourthMagicByteFromMemory", -1010,
         [&](BankManager& b) {
             // The same bytes must give the same code whether they come from a file or from
             // memory.
             return VtpbFileOp::load_bank_mem(bad_magic.data(), long(bad_magic.size()), b, nullptr,
                                              false);
         }},
        {"StrictTwelveIntoEleven", -1011,
         [&](BankManager& b) { return VtpbFileOp::load_bank(good_12.c_str(), b, nullptr, true); }},
        {"StrictParamCountDiffers", -1012,
         [&](BankManager& b) { return VtpbFileOp::load_bank(odd_12.c_str(), b, nullptr, true); }},
        {"ConverterRefuses", -1013,
         [&](BankManager& b) { return VtpbFileOp::load_bank(good_12.c_str(), b, &refuse, false); }},
        {"ConverterRefusesFromMemory", -1013,
         [&](BankManager& b) {
             return VtpbFileOp::load_bank_mem(good_img.data(), long(good_img.size()), b, &refuse,
                                              false);
         }},
    };
    for (const Case& c : case_arr)
    {
        SCOPED_TRACE(c._name);
        BankManager dest = make_bank(11, 4, 2);
        dest[5].set_name("Keep me");
        const int nbr_before = dest.get_nbr_prog();
        // The strict parameter case compares against a bank of 12.
        if (c._expected == -1012)
        {
            // The counts now agree at 12 and every program here has four parameters, so the file's
            // last program, with three, is the only mismatch. With 11 programs the counts would
            // differ too, which is the case of -1011.
            dest.set_nbr_prog(12);
            dest[11] = dest[0];
        }
        // Taken after the adjustment above, so the comparison below covers only what the call
        // itself did.
        const Bytes before = image_of(dest);
        EXPECT_EQ(c._run(dest), c._expected);
        EXPECT_EQ(image_of(dest), before);
        EXPECT_TRUE(c._expected == -1012 || dest.get_nbr_prog() == nbr_before);
    }
    // One call from the file row and one from the memory row: no row that passes this converter
    // may fail before reaching it.
    EXPECT_EQ(refuse._nbr_calls, 2);
    // Failed saves leave no file behind, not even a temporary one.
    EXPECT_EQ(count_entries(), 6);
}

TEST_F(VtpbFileOpFixture, NewBankSavesAsTheExactNinetyTwoByteFile)
{
    const std::string p = path("new.zdm");
    ASSERT_EQ(VtpbFileOp::save_bank(p.c_str(), BankManager()), 0);
    // The bytes up to the name are 8 of header, 8 of count and slot size, and 12 of slot fields,
    // 28 in all. The length 84 is 8 + 76.
    Bytes             expected{'V', 'T', 'P', 'B', 0, 0, 0, 84, 0, 0, 0, 1, 0, 0,
                   0,   76,  0,   0,   0, 0, 0, 64, 0, 0, 0, 0, 0, 0};
    const std::string name = "Default";
    expected.insert(expected.end(), name.begin(), name.end());
    // The name starts at byte 28 and fills a 64-byte field: 7 letters, then 57 zeros up to byte
    // 92.
    expected.resize(92, 0);
    EXPECT_EQ(file_bytes(p), expected);
    struct stat st = {};
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);  // not the temporary file's 0600
}

TEST_F(VtpbFileOpFixture, FullProductBankSizeAndRoundTrip)
{
    // A slot takes 12 + 64 + 4 * 1216 + 16788 = 21728 bytes. Twelve of them and the 8 bytes before
    // them make an image of 260744, and the header brings the file to 260752.
    const BankManager bank = make_bank(12, 1216, 16788);
    const std::string p    = path("full.zdm");
    ASSERT_EQ(VtpbFileOp::save_bank(p.c_str(), bank), 0);
    const Bytes file = file_bytes(p);
    ASSERT_EQ(file.size(), 260752u);
    EXPECT_EQ(Bytes(file.begin() + 4, file.begin() + 8),
              (Bytes{0x00, 0x03, 0xFA, 0x88}));  // 260744

    BankManager back;
    ASSERT_EQ(VtpbFileOp::load_bank(p.c_str(), back, nullptr, false), 0);
    ASSERT_EQ(back.get_nbr_prog(), 12);
    for (int i = 0; i < 12; ++i) { EXPECT_EQ(back[i].get_flags(), bank[i].get_flags()); }
    EXPECT_EQ(image_of(back), image_of(bank));
    // The same from memory.
    BankManager mem;
    ASSERT_EQ(VtpbFileOp::load_bank_mem(file.data(), long(file.size()), mem, nullptr, false), 0);
    EXPECT_EQ(image_of(mem), image_of(bank));
}

TEST_F(VtpbFileOpFixture, NonStrictTakesTheFilesCountAndIgnoresTrailingBytes)
{
    const BankManager three = make_bank(3, 5, 7);
    const std::string p     = path("three.zdm");
    ASSERT_EQ(VtpbFileOp::save_bank(p.c_str(), three), 0);
    Bytes file = file_bytes(p);
    // The header still announces 317 bytes (8 + 3 * 103), so these five lie outside the image and
    // must not matter.
    file.insert(file.end(), {1, 2, 3, 4, 5});
    write("three_tail.zdm", file);

    for (const char* name_0 : {"three.zdm", "three_tail.zdm"})
    {
        SCOPED_TRACE(name_0);
        // Starts with more programs than the file holds, so the load has to shrink the bank from
        // 12 to 3.
        BankManager dest = make_bank(12, 5, 7);
        ASSERT_EQ(VtpbFileOp::load_bank(path(name_0).c_str(), dest, nullptr, false), 0);
        EXPECT_EQ(dest.get_nbr_prog(), 3);
        EXPECT_EQ(image_of(dest), image_of(three));
    }
    // A converter that accepts may rewrite the bank before it is taken.
    ConverterStub accept(true);
    BankManager   dest;
    ASSERT_EQ(VtpbFileOp::load_bank_mem(file.data(), long(file.size()), dest, &accept, false), 0);
    EXPECT_STREQ(dest[0].get_name(), "Converted");
}

TEST_F(VtpbFileOpFixture, HugeLengthIsRefusedBeforeAnyAllocation)
{
    const std::string p =
        write("huge.zdm", Bytes{'V', 'T', 'P', 'B', 0xFF, 0xFF, 0xFF, 0xF0, 0, 0});
    // Path and bank are built before the guard, so only what load_bank does falls under its count.
    // The announced length is close to 4 GiB while two bytes follow the header.
    BankManager           dest;
    tvx::test::AllocGuard guard;
    EXPECT_EQ(VtpbFileOp::load_bank(p.c_str(), dest, nullptr, false), -1009);
    EXPECT_EQ(guard.get_count(), 0u);
}

TEST_F(VtpbFileOpFixture, FailedSaveKeepsThePreviousFile)
{
    const std::string p = path("keep.zdm");
    ASSERT_EQ(VtpbFileOp::save_bank(p.c_str(), make_bank(2, 3, 4)), 0);
    const Bytes before = file_bytes(p);
    {
        // The earlier file is 200 bytes long and the new one would need 3808, so the header goes
        // through and the image is cut.
        FileSizeLimit lim(200);  // the new file fails part-way
        EXPECT_EQ(VtpbFileOp::save_bank(p.c_str(), make_bank(12, 50, 40)), -1008);
    }
    EXPECT_EQ(file_bytes(p), before);
    // The target is a folder: the finished file cannot replace it.
    const std::string folder = path("folder.zdm");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    // The code is the same as for a missing folder.
    EXPECT_EQ(VtpbFileOp::save_bank(folder.c_str(), make_bank(1, 1, 1)), -1002);
    EXPECT_EQ(count_entries(), 2);
    // A successful save replaces the file and keeps its mode.
    ASSERT_EQ(chmod(p.c_str(), 0640), 0);
    ASSERT_EQ(VtpbFileOp::save_bank(p.c_str(), make_bank(1, 1, 1)), 0);
    // Header, count and slot size, slot fields, name, one parameter and one extra byte: 97 bytes.
    EXPECT_EQ(file_bytes(p).size(), 8u + 8u + 12u + 64u + 4u + 1u);
    struct stat st = {};
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(VtpbFileOpFixture, TruncatedAndMutatedFilesGiveACodeAndNothingElse)
{
    const std::string p = path("src.zdm");
    ASSERT_EQ(VtpbFileOp::save_bank(p.c_str(), make_bank(2, 3, 5)), 0);
    const Bytes       file        = file_bytes(p);
    const BankManager dest_before = make_bank(4, 2, 2);
    const Bytes       img_before  = image_of(dest_before);
    // Tries each proper prefix from 0 to 201 bytes. The full 202 bytes are left out because they
    // load.
    for (size_t len = 0; len < file.size(); ++len)
    {
        SCOPED_TRACE(len);
        BankManager       dest = dest_before;
        const Bytes       cut(file.begin(), file.begin() + long(len));
        const std::string cut_path = write("cut.zdm", cut);
        // Both loads share one bank: neither may change it, so the single comparison below covers
        // the two. At length 0 the memory variant may receive a null pointer and must still return
        // a code.
        EXPECT_NE(VtpbFileOp::load_bank(cut_path.c_str(), dest, nullptr, false), 0);
        // From memory the real length bounds the image.
        EXPECT_NE(VtpbFileOp::load_bank_mem(cut.data(), long(cut.size()), dest, nullptr, false), 0);
        EXPECT_EQ(image_of(dest), img_before);
    }
    for (size_t pos = 0; pos < file.size(); ++pos)
    {
        // These values test zero, the largest positive signed byte, the sign bit alone and all
        // bits set, at each position of the header and the image.
        for (const unsigned char val : {0x00, 0x7F, 0x80, 0xFF})
        {
            Bytes mutated    = file;
            mutated[pos]     = val;
            BankManager dest = dest_before;
            const int   ret  = VtpbFileOp::load_bank_mem(mutated.data(), long(mutated.size()), dest,
                                                         nullptr, false);
            // A changed byte can still give a valid bank, for instance inside a name, or when the
            // new value equals the old one. So success is allowed, and only a refusal has to leave
            // the bank alone.
            if (ret != 0) { EXPECT_EQ(image_of(dest), img_before) << pos; }
        }
    }
}

TEST(VtpbFileOp, CheckHeaderGivesTheImageAndItsLength)
{
    const unsigned char  raw[12] = {'V', 'T', 'P', 'B', 0x00, 0x01, 0x02, 0x03, 9, 9, 9, 9};
    mppi::VtpbFileHeader header;
    // Copies just the header, so nothing of the image stands behind it. The pointer that comes
    // back is compared but not read through.
    std::memcpy(&header, raw, sizeof(header));
    const unsigned char* data_ptr = nullptr;
    long                 len      = 0;
    ASSERT_EQ(VtpbFileOp::check_header(&header, data_ptr, len), 0);
    EXPECT_EQ(data_ptr, reinterpret_cast<const unsigned char*>(&header) + 8);
    // The bytes 00 01 02 03 read with the most significant first give 0x010203, or 66051.
    EXPECT_EQ(len, 0x010203L);
    // The letters are case-sensitive.
    header._magic[0] = 'v';
    EXPECT_EQ(VtpbFileOp::check_header(&header, data_ptr, len), -1010);
}

}  // namespace vtpb_file_op_test
