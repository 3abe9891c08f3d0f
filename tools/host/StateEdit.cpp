/*
 * Takes apart and rebuilds the plug-in's binary state, checking each stored size against the bytes
 * that remain before using it. On the bank side, read_bank_file() strips the file header and
 * get_bank_program() cuts one program out of the result. On the state side, StateRecord splits a
 * record into a header and a list of chunks, replace() and set_zone() change chunks in that list,
 * and make_record() joins everything again with fresh sizes.
 */
#include "StateEdit.h"

#include "rtas/RtasTypes.h"

#include <algorithm>
#include <cstring>

namespace host
{

namespace
{

uint32_t read_be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint16_t read_be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

void write_be32(uint8_t* p, uint32_t v)
{
    for (int b = 0; b < 4; ++b) { p[b] = uint8_t(v >> (24 - 8 * b)); }
}

constexpr size_t PROG_HEADER = 12;
constexpr size_t NAME_LEN    = 64;

}  // namespace

std::vector<uint8_t> read_bank_file(const std::vector<uint8_t>& file, const std::string& what)
{
    if (file.size() < 8 || std::memcmp(file.data(), "VTPB", 4) != 0)
    {
        throw HostError(what + " is not a bank file");
    }
    const uint32_t len = read_be32(file.data() + 4);
    // The test above ensures at least 8 bytes, so the subtraction cannot wrap. Bytes after the
    // announced length are dropped.
    if (len > file.size() - 8) { throw HostError(what + " is shorter than its header says"); }
    return {file.begin() + 8, file.begin() + 8 + std::ptrdiff_t(len)};
}

BankProgram get_bank_program(const std::vector<uint8_t>& bank, int index, const std::string& what)
{
    if (bank.size() < 8) { throw HostError(what + ": the bank is damaged"); }
    const uint32_t nbr  = read_be32(bank.data());
    const uint32_t slot = read_be32(bank.data() + 4);
    // The sign is tested first, since a negative index would turn into a huge unsigned one.
    if (index < 0 || uint32_t(index) >= nbr)
    {
        throw HostError(what + " has no program " + std::to_string(index) + " (it holds " +
                        std::to_string(nbr) + ", numbered from 0)");
    }
    // 64-bit arithmetic keeps a large slot size from wrapping. With slots of 1000 bytes, program 2
    // starts at 8 + 2000 = 2008.
    const uint64_t start = 8 + uint64_t(slot) * uint64_t(index);
    if (start + PROG_HEADER > bank.size())
    {
        throw HostError(what + ": program " + std::to_string(index) + " is damaged");
    }
    const uint8_t* p         = bank.data() + start;
    const int16_t  name_size = int16_t(read_be16(p + 4));
    const int16_t  nbr_param = int16_t(read_be16(p + 6));
    // Header, name, four bytes a parameter, then a block whose size is at offset 8: a name of 64,
    // 10 parameters and a block of 100 give 12 + 64 + 40 + 100 = 216. Negative counts are taken as
    // 0 here only to keep the sum meaningful; the next test refuses them.
    const uint64_t len =
        PROG_HEADER + uint64_t(std::max<int16_t>(name_size, 0)) +
        4 * uint64_t(std::max<int16_t>(nbr_param, 0)) + read_be32(p + 8);
    if (name_size < 0 || nbr_param < 0 || start + len > bank.size())
    {
        throw HostError(what + ": program " + std::to_string(index) + " is damaged");
    }
    BankProgram prog;
    prog.image.assign(p, p + len);
    // The name ends at the first zero, after 64 bytes or at the end of the image, whichever comes
    // first.
    for (size_t i = 0; i < NAME_LEN && PROG_HEADER + i < len && p[PROG_HEADER + i] != 0; ++i)
    {
        prog.name += char(p[PROG_HEADER + i]);
    }
    return prog;
}

StateRecord::StateRecord(const std::vector<uint8_t>& rec, const std::string& what)
    : _what(what), _len(rec.size())
{
    const size_t head = size_t(rtas::CHUNK_HEADER_SIZE);
    // The least that can follow the header is one chunk's identifier and size, 8 bytes.
    if (rec.size() < head + 8) { throw HostError(what + " holds no state image"); }
    _header.assign(rec.begin(), rec.begin() + std::ptrdiff_t(head));
    size_t pos = head;
    // The image ends at the record's end or at the zeros that pad it.
    while (rec.size() - pos >= 8 && std::any_of(rec.begin() + std::ptrdiff_t(pos),
                                                rec.begin() + std::ptrdiff_t(pos + 4),
                                                [](uint8_t b) { return b != 0; }))
    {
        const uint32_t size = read_be32(rec.data() + pos + 4);
        // The loop condition leaves at least 8 bytes, so this subtraction cannot wrap either.
        if (size > rec.size() - pos - 8) { throw HostError(what + ": the state image is damaged"); }
        const auto data = rec.begin() + std::ptrdiff_t(pos + 8);
        _chunk_arr.emplace_back(std::string(rec.begin() + std::ptrdiff_t(pos),
                                            rec.begin() + std::ptrdiff_t(pos + 4)),
                                std::vector<uint8_t>(data, data + std::ptrdiff_t(size)));
        pos += 8 + size;
    }
    // One known chunk is enough here; a caller that needs a certain one finds out from find() or
    // replace().
    if (find("Sett") == nullptr && find("Bank") == nullptr && find("Malv") == nullptr)
    {
        throw HostError(what + " holds no state image of this plug-in");
    }
}

// The pointer leads into _chunk_arr, so a later replace() of that chunk changes what it shows. If
// an identifier occurs twice, both methods take the first.
const std::vector<uint8_t>* StateRecord::find(const char* id_0) const
{
    for (const auto& [id, data] : _chunk_arr)
    {
        if (id == id_0) { return &data; }
    }
    return nullptr;
}

void StateRecord::replace(const char* id_0, std::vector<uint8_t> data)
{
    // The plug-in steps by even sizes.
    if (data.size() % 2 != 0) { data.push_back(0); }
    for (auto& [id, old] : _chunk_arr)
    {
        if (id == id_0)
        {
            old = std::move(data);
            return;
        }
    }
    throw HostError(_what + " has no '" + id_0 + "' part");
}

void StateRecord::set_zone(int zone)
{
    const std::vector<uint8_t>* malv_ptr = find("Malv");
    // The size test also ensures that the two zone bytes, at 10 and 11, exist.
    if (malv_ptr == nullptr || malv_ptr->size() < MALV_SIZE)
    {
        throw HostError(_what + " holds no Malvarin settings");
    }
    std::vector<uint8_t> malv = *malv_ptr;
    // Big-endian signed 16 bits: zone 3 is stored as 00 03, and -1 (off) as FF FF.
    malv[MALV_POS_OFFSET]     = uint8_t(uint16_t(int16_t(zone)) >> 8);
    malv[MALV_POS_OFFSET + 1] = uint8_t(uint16_t(int16_t(zone)) & 0xFFu);
    replace("Malv", std::move(malv));
}

std::vector<uint8_t> StateRecord::make_record() const
{
    std::vector<uint8_t> rec = _header;
    for (const auto& [id, data] : _chunk_arr)
    {
        rec.insert(rec.end(), id.begin(), id.end());
        uint8_t size[4];
        write_be32(size, uint32_t(data.size()));
        rec.insert(rec.end(), size, size + 4);
        rec.insert(rec.end(), data.begin(), data.end());
    }
    // Padding only lengthens: a record whose chunks have grown past the old length keeps its new
    // size.
    if (rec.size() < _len) { rec.resize(_len, 0); }
    // The record starts with its total length, padding included, in the machine's own byte order,
    // unlike the big-endian chunk sizes.
    const int32_t size_field = int32_t(rec.size());
    std::memcpy(rec.data(), &size_field, sizeof(size_field));
    return rec;
}

}  // namespace host
