#pragma once

// What tvx-host changes in the product's saved state before restoring it, as a host's program
// librarian does: the current program, the bank and the Malvarin key zone. The state image is a
// list of chunks (four-character identifier, big-endian size, data): "Sett" the current
// program, "Bank" the bank, "Malv" the Malvarin settings. Every reader here takes untrusted
// bytes: a record or bank that does not hold what it claims gives a HostError, and nothing is
// read past its end.
#include "OutputFile.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace host
{

struct BankProgram
{
    std::string          name;
    std::vector<uint8_t> image;
};

// The bank image of a bank file: "VTPB", its big-endian length, the image. what names the file.
std::vector<uint8_t> read_bank_file(const std::vector<uint8_t>& file, const std::string& what);

// Program index (from 0) of a bank image: program count and slot size (big-endian), then the
// programs, each sized by its own header.
BankProgram get_bank_program(const std::vector<uint8_t>& bank, int index, const std::string& what);

class StateRecord
{
public:
    // The Malvarin settings' zone field: -1 off, else the octave whose 12 keys form the zone.
    static constexpr size_t MALV_POS_OFFSET = 10;
    static constexpr size_t MALV_SIZE       = 36;

    // rec: a whole chunk record as the plug-in saved it.
    StateRecord(const std::vector<uint8_t>& rec, const std::string& what);

    // The data of the chunk id, null when the image has none.
    const std::vector<uint8_t>* find(const char* id_0) const;
    void                        replace(const char* id_0, std::vector<uint8_t> data);
    // -1 (off) or 0 to 9.
    void set_zone(int zone);

    // The record again: its header, the chunks, zeros up to the length it had.
    std::vector<uint8_t> make_record() const;

private:
    std::string                                              _what;
    std::vector<uint8_t>                                     _header;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> _chunk_arr;
    size_t                                                   _len = 0;
};

}  // namespace host
