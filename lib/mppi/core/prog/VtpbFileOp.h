#pragma once

#include <string>

namespace basic
{
class SerializableInterface;
}

namespace mppi
{

class BankConverterInterface;
class BankManager;

// Header of a bank file: the magic "VTPB", then the big-endian length of the bank image behind.
struct VtpbFileHeader
{
    char          _magic[4];
    unsigned char _len_be[4];
};

// Reads and writes bank files: a VtpbFileHeader followed by a bank image. Loading is all or
// nothing: the destination bank changes only when every step succeeded. Never on the audio
// thread (file input and output, allocation).
class VtpbFileOp
{
public:
    enum Err : int
    {
        Err_OK           = 0,
        Err_OPEN         = -1002,
        Err_WRITE_HEADER = -1004,
        Err_READ_HEADER  = -1005,
        Err_WRITE_IMAGE  = -1006,  // the bank could not make its image
        Err_READ_IMAGE   = -1007,  // the image is damaged
        Err_WRITE_DATA   = -1008,
        Err_READ_DATA    = -1009,  // the file is shorter than its header says
        Err_MAGIC        = -1010,
        Err_NBR_PROG     = -1011,  // strict mode
        Err_NBR_PARAM    = -1012,  // strict mode
        Err_CONVERTER    = -1013
    };

    static constexpr char MAGIC_0[]   = "VTPB";
    static constexpr long HEADER_SIZE = 8;

    static int load_bank(const char* path_0, BankManager& bank, BankConverterInterface* conv_ptr,
                         bool strict_flag);
    // A whole bank file in memory, len bytes. The header's length is not used: the image may
    // take every byte behind the header.
    static int load_bank_mem(const void* data_ptr, long len, BankManager& bank,
                             BankConverterInterface* conv_ptr, bool strict_flag);
    // Writes a new file next to the old one and renames it over it: a failed save leaves the
    // old file as it was.
    static int save_bank(const char* path_0, const BankManager& bank);
    // save_bank for any image behind the bank file header.
    static int save_image(const char* path_0, const basic::SerializableInterface& image);
    // Parses a bank image of len bytes (the part of a file behind the header).
    static int check_data(const unsigned char* data_ptr, long len, BankManager& bank,
                          BankConverterInterface* conv_ptr, bool strict_flag);
    static int check_header(const VtpbFileHeader* header_ptr, const unsigned char*& data_ptr,
                            long& len);
    // "the factory bank <file> <what is wrong with it>" for the bundle's bank resource name_0,
    // whose load answered code (-1: the resource could not be had). [main]
    static std::string describe_factory_bank_failure(const char* name_0, int code);
};

}  // namespace mppi
