#pragma once

#include "zel/sys/FSRef.h"

#include <cstdint>
#include <string>

namespace sys
{

// Reads and writes one file's data through its own byte position. Every operation returns an
// Error and logs the system's status where the system failed; nothing throws. One thread.
class MacFile
{
public:
    enum OpenMode
    {
        OpenMode_READ       = 1,
        OpenMode_WRITE      = 2,
        OpenMode_READ_WRITE = 3
    };

    enum Error
    {
        Error_OK                = 0,
        Error_OPEN_FAILED       = 1,
        Error_CLOSE_FAILED      = 2,  // counts as closed all the same
        Error_INCOMPLETE        = 3,  // fewer bytes done than asked; position moved by those
        Error_BAD_MODE          = 4,
        Error_NOT_OPEN          = 5,
        Error_WRITE_FAILED_SIZE = 6,  // write failed, and cutting the file at the position too
        Error_READ_FAILED       = 7,  // end of file included
        Error_WRITE_FAILED      = 8   // write failed; the file was cut at the position
    };

    explicit MacFile(zel::sys::FSRef file_ref);
    // The file name_txt in the folder parent_ref, created empty when missing.
    MacFile(zel::sys::FSRef parent_ref, std::string name_txt);
    virtual ~MacFile();
    MacFile(const MacFile&)            = delete;
    MacFile& operator=(const MacFile&) = delete;

    Error open(OpenMode mode);
    Error close();
    Error read(void* buf_ptr, long size);
    Error write(const void* buf_ptr, long size);

    zel::sys::FSRef get_file_ref() const { return _file_ref; }
    int64_t         get_pos() const noexcept { return _pos; }

private:
    zel::sys::FSRef _file_ref;
    int             _open_mode = 0;
    int             _fd        = -1;
    int64_t         _pos       = 0;
};

}  // namespace sys
