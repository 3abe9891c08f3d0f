/*
 * Reads and writes one file with pread and pwrite at a position kept here, so the descriptor's own
 * offset plays no part. open() has to succeed first: an _open_mode of 0 means closed, and the
 * other operations check it before they touch the descriptor. The position starts at 0, moves by
 * the bytes done and is not reset by open() or close(), so a reopened file goes on where it
 * stopped.
 */
#include "sys/MacFile.h"

#include "zel/zdbg/LogCall.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace sys
{

namespace
{

// System statuses are logged as negated errno values; running past the end reads as eofErr.
constexpr int STATUS_EOF = -39;

// Has to be called before another system call can overwrite errno.
int status_of_errno() noexcept { return -errno; }

}  // namespace

MacFile::MacFile(zel::sys::FSRef file_ref) : _file_ref(std::move(file_ref)) {}

MacFile::MacFile(zel::sys::FSRef parent_ref, std::string name_txt)
{
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                         "MacFile::MacFile ctor from parent_ref...");
    _file_ref._path = parent_ref._path;
    // "/a" and "/a/" both lead to "/a/name".
    if (_file_ref._path.empty() || _file_ref._path.back() != '/') { _file_ref._path += '/'; }
    _file_ref._path += name_txt;

    struct stat st = {};
    // lstat looks at a link itself, so a link without a target counts as present and nothing is
    // created. Errors other than a missing file are left for open() to report.
    if (::lstat(_file_ref._path.c_str(), &st) != 0 && errno == ENOENT)
    {
        // O_EXCL makes the call fail if the name has appeared since the lstat.
        const int fd =
            ::open(_file_ref._path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
        {
            zel::zdbg::log_write(zel::zdbg::Debugger::Level_PANIC,
                                 "MacFile::MacFile : FSCreateFileUnicode failed with error %1%",
                                 status_of_errno());
        }
        else { ::close(fd); }
    }
}

MacFile::~MacFile() { close(); }

MacFile::Error MacFile::open(OpenMode mode)
{
    int flags = O_RDONLY;
    switch (mode)
    {
    case OpenMode_READ: flags = O_RDONLY; break;
    case OpenMode_WRITE: flags = O_WRONLY; break;
    case OpenMode_READ_WRITE: flags = O_RDWR; break;
    default:
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_PANIC,
                             "MacFile::open : corrupted open_mode = %1%", int(mode));
        break;
    }
    // Neither creates nor truncates: a missing file is an error, and writing leaves the bytes
    // outside the written range as they were.
    const int fd = ::open(_file_ref._path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                             "MacFile::open : FSOpenFork failed with error %1%", status_of_errno());
        return Error_OPEN_FAILED;
    }
    // Closed only after the new open succeeded, so a failed second open() leaves the earlier one
    // usable.
    if (_fd >= 0) { ::close(_fd); }  // opened twice: the new descriptor replaces the old one
    _fd        = fd;
    _open_mode = mode;
    return Error_OK;
}

MacFile::Error MacFile::close()
{
    if (_open_mode == 0) { return Error_NOT_OPEN; }
    const int ret = ::close(_fd);
    // Cleared whatever close returned: Linux releases the descriptor even on an error, and a
    // second try could close one that has been reused.
    _fd           = -1;
    _open_mode    = 0;
    if (ret != 0)
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                             "MacFile::close : FSCloseFork failed with error %1%",
                             status_of_errno());
        return Error_CLOSE_FAILED;
    }
    return Error_OK;
}

MacFile::Error MacFile::read(void* buf_ptr, long size)
{
    // A file that is not open has mode 0 and ends here too, with Error_BAD_MODE.
    if (_open_mode != OpenMode_READ && _open_mode != OpenMode_READ_WRITE) { return Error_BAD_MODE; }
    if (size < 0) { return Error_INCOMPLETE; }
    long done   = 0;
    int  status = 0;
    // One pread may deliver less than asked: for 100 bytes, 60 may come first and the next call
    // asks for 40 at _pos + 60. A size of 0 succeeds without a call.
    while (done < size)
    {
        const ssize_t n = ::pread(_fd, static_cast<char*>(buf_ptr) + done, size_t(size - done),
                                  off_t(_pos + done));
        if (n < 0)
        {
            if (errno == EINTR) { continue; }
            status = status_of_errno();
            break;
        }
        if (n == 0)
        {
            // Asking for 100 bytes with 60 left puts those 60 in the buffer, but the call fails
            // and the position stays.
            status = STATUS_EOF;
            break;
        }
        done += long(n);
    }
    if (status != 0)
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                             "MacFile::read : FSReadFork failed with error %1%", status);
        return Error_READ_FAILED;
    }
    _pos += done;
    return Error_OK;
}

MacFile::Error MacFile::write(const void* buf_ptr, long size)
{
    if (_open_mode != OpenMode_WRITE && _open_mode != OpenMode_READ_WRITE)
    {
        return Error_BAD_MODE;
    }
    if (size < 0) { return Error_INCOMPLETE; }
    long done = 0;
    while (done < size)
    {
        const ssize_t n = ::pwrite(_fd, static_cast<const char*>(buf_ptr) + done,
                                   size_t(size - done), off_t(_pos + done));
        if (n < 0)
        {
            if (errno == EINTR) { continue; }
            zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                                 "MacFile::write : FSWriteFork failed with error %1%",
                                 status_of_errno());
            // Undoes a partial write by ending the file at the unmoved position. Whatever the file
            // held from there on goes too.
            if (::ftruncate(_fd, off_t(_pos)) != 0)
            {
                zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                                     "MacFile::write : FSSetForkSize failed with error %1%",
                                     status_of_errno());
                return Error_WRITE_FAILED_SIZE;
            }
            return Error_WRITE_FAILED;
        }
        // No progress and no error: stopping avoids an endless loop, and the bytes done so far are
        // reported as incomplete.
        if (n == 0) { break; }
        done += long(n);
    }
    _pos += done;
    return (done < size) ? Error_INCOMPLETE : Error_OK;
}

}  // namespace sys
