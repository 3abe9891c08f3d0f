// The host's edits of a saved state record: a bank's program and the key zone, and what it does
// with damaged records and banks.
#include "StateEdit.h"

#include "rtas/RtasTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace state_edit_test
{
namespace
{

using Bytes = std::vector<uint8_t>;

void put_be32(Bytes& b, uint32_t v)
{
    for (int k = 0; k < 4; ++k) { b.push_back(uint8_t(v >> (24 - 8 * k))); }
}

void put_chunk(Bytes& b, const char* id_0, const Bytes& data)
{
    b.insert(b.end(), id_0, id_0 + 4);
    put_be32(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
}

// A program image: flags, name field 64, n values, e extra bytes, every value byte `fill`.
Bytes program(const std::string& name, uint16_t n, uint32_t e, uint8_t fill)
{
    Bytes p(12 + 64 + 4 * size_t(n) + e, fill);
    std::fill(p.begin(), p.begin() + 12 + 64, uint8_t(0));
    p[5] = 64;
    p[6] = uint8_t(n >> 8);
    p[7] = uint8_t(n);
    for (int k = 0; k < 4; ++k) { p[size_t(8 + k)] = uint8_t(e >> (24 - 8 * k)); }
    std::memcpy(p.data() + 12, name.data(), name.size());
    return p;
}

// Programs in slots of the largest one's size, the smaller padded with zeros.
Bytes bank(const std::vector<Bytes>& progs)
{
    size_t slot = 0;
    for (const Bytes& p : progs) { slot = std::max(slot, p.size()); }
    Bytes b;
    put_be32(b, uint32_t(progs.size()));
    put_be32(b, uint32_t(slot));
    for (const Bytes& p : progs)
    {
        b.insert(b.end(), p.begin(), p.end());
        b.insert(b.end(), slot - p.size(), 0);
    }
    return b;
}

// A record as the plug-in saves one: header, the image's chunks, zeros up to its fixed length.
Bytes record(const Bytes& sett, const Bytes& bank_img, size_t len)
{
    Bytes rec(size_t(rtas::CHUNK_HEADER_SIZE), 0x11);
    put_chunk(rec, "PIID", {'V', 'Z', 'D', 'M'});
    put_chunk(rec, "Sett", sett);
    put_chunk(rec, "Bank", bank_img);
    Bytes malv(36, 0);
    malv[11] = 3;  // octave 3
    put_chunk(rec, "Malv", malv);
    rec.resize(std::max(rec.size(), len), 0);
    const int32_t size = int32_t(rec.size());
    std::memcpy(rec.data(), &size, 4);
    return rec;
}

TEST(StateEdit, ProgramOfABankTakesThePlaceOfTheCurrentOneAndTheZoneIsSet)
{
    const Bytes       p0 = program("First", 3, 2, 0xA0), p1 = program("Second", 2, 6, 0xB1);
    const Bytes       b  = bank({p0, p1});
    const Bytes       rec = record(p0, b, 2000);
    host::StateRecord st(rec, "r");
    const host::BankProgram got = host::get_bank_program(*st.find("Bank"), 1, "bank");
    EXPECT_EQ(got.name, "Second");
    EXPECT_EQ(got.image, p1);  // its own length, not the slot's
    st.replace("Sett", got.image);
    st.set_zone(-1);

    const Bytes out = st.make_record();
    EXPECT_EQ(out.size(), rec.size());
    int32_t size = 0;
    std::memcpy(&size, out.data(), 4);
    EXPECT_EQ(size_t(size), out.size());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + rtas::CHUNK_HEADER_SIZE),
              Bytes(rec.begin(), rec.begin() + rtas::CHUNK_HEADER_SIZE));
    host::StateRecord again(out, "out");
    EXPECT_EQ(*again.find("Sett"), p1);
    EXPECT_EQ(*again.find("Bank"), b);
    const Bytes& malv = *again.find("Malv");
    EXPECT_EQ(malv[10], 0xFF);  // -1, big-endian
    EXPECT_EQ(malv[11], 0xFF);

    st.set_zone(9);
    EXPECT_EQ((*st.find("Malv"))[10], 0);
    EXPECT_EQ((*st.find("Malv"))[11], 9);
}

TEST(StateEdit, ABankFileGivesItsImage)
{
    const Bytes b = bank({program("A", 1, 0, 1)});
    Bytes       file{'V', 'T', 'P', 'B'};
    put_be32(file, uint32_t(b.size()));
    file.insert(file.end(), b.begin(), b.end());
    EXPECT_EQ(host::read_bank_file(file, "f"), b);
    file.push_back(0);  // bytes behind the image are not the bank's
    EXPECT_EQ(host::read_bank_file(file, "f"), b);
}

TEST(StateEdit, DamagedInputIsRefusedWithoutReadingPastIt)
{
    const Bytes p = program("P", 4, 8, 7);
    const Bytes b = bank({p, p});
    struct BankRow
    {
        const char* name;
        Bytes       bank;
        int         index;
        const char* reason;
    };
    Bytes cut = b;
    cut.resize(b.size() - 1);
    Bytes neg = b;
    neg[8 + 6] = 0x80;  // value count below 0
    Bytes huge = b;
    huge[4] = 0x7F;  // slot size beyond the bytes
    const BankRow bank_rows[] = {
        {"IndexPastTheCount", b, 2, "has no program 2 (it holds 2"},
        {"LastProgramCut", cut, 1, "program 1 is damaged"},
        {"NegativeCount", neg, 0, "program 0 is damaged"},
        {"SlotBeyondTheBytes", huge, 1, "program 1 is damaged"},
        {"NoHeader", Bytes{0, 0, 0}, 0, "the bank is damaged"},
    };
    for (const BankRow& row : bank_rows)
    {
        try
        {
            host::get_bank_program(row.bank, row.index, "bank");
            ADD_FAILURE() << row.name;
        }
        catch (const host::HostError& e)
        {
            EXPECT_NE(std::string(e.what()).find(row.reason), std::string::npos)
                << row.name << ": " << e.what();
        }
    }

    Bytes file{'V', 'T', 'P', 'B', 0, 0, 1, 0};  // 256 bytes announced, none there
    EXPECT_THROW(host::read_bank_file(file, "f"), host::HostError);
    EXPECT_THROW(host::read_bank_file(Bytes{'V', 'T', 'P'}, "f"), host::HostError);

    Bytes rec = record(p, b, 0);
    Bytes long_chunk = rec;
    long_chunk[rtas::CHUNK_HEADER_SIZE + 12 + 4] = 0x7F;  // "Sett" runs past the record
    EXPECT_THROW(host::StateRecord(long_chunk, "r"), host::HostError);
    EXPECT_THROW(host::StateRecord(Bytes(60, 0), "r"), host::HostError);  // no image
    Bytes other(size_t(rtas::CHUNK_HEADER_SIZE), 0);
    put_chunk(other, "Gain", {0, 0, 0, 1});
    EXPECT_THROW(host::StateRecord(other, "r"), host::HostError);  // not this plug-in's
    host::StateRecord no_malv(record(p, b, 0), "r");
    no_malv.replace("Malv", Bytes(8, 0));  // too short for the zone field
    EXPECT_THROW(no_malv.set_zone(-1), host::HostError);
}

}  // namespace
}  // namespace state_edit_test
