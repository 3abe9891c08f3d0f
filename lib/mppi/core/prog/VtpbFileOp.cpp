/*
 * Moves banks between memory and files that consist of a four-byte magic, a big-endian length and
 * the bank image. Both loaders end in check_data, which decodes, converts and tests a temporary
 * bank and swaps it into the caller's only once all of that has passed. Saving writes a temporary
 * file beside the target and renames it over the target after the data has been flushed and the
 * file closed without error. Loading and saving report through the Err_ codes, and a separate
 * function turns such a code into a sentence about a factory bank.
 */
#include "mppi/core/prog/VtpbFileOp.h"

#include "basic/BigEndian.h"
#include "basic/SerializableInterface.h"
#include "mppi/core/prog/BankConverterInterface.h"
#include "mppi/core/prog/BankManager.h"
#include "sys/ResourceManager.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mppi
{

namespace
{

// Closes the descriptor on every way out.
class FdCloser
{
public:
    explicit FdCloser(int fd) noexcept : _fd(fd) {}
    ~FdCloser()
    {
        if (_fd >= 0) { ::close(_fd); }
    }
    FdCloser(const FdCloser&)            = delete;
    FdCloser& operator=(const FdCloser&) = delete;
    int       get() const noexcept { return _fd; }
    // The close result counts for a writer: a late write error shows only there.
    bool close_checked() noexcept
    {
        // The member is cleared before the close, so the destructor cannot close the same number
        // again, which by then may belong to another file.
        const int fd = _fd;
        _fd          = -1;
        return ::close(fd) == 0;
    }

private:
    int _fd;
};

// Bytes actually read, up to len; stops at the end of the file or on an error.
long read_all(int fd, void* dst_ptr, long len) noexcept
{
    long done = 0;
    while (done < len)
    {
        // A read may deliver less than asked: with 100 bytes wanted and 60 received, the next call
        // asks for 40 at offset 60.
        const ssize_t n = ::read(fd, static_cast<char*>(dst_ptr) + done, size_t(len - done));
        // A signal that interrupts the call before any byte arrives is no failure, so the read is
        // repeated.
        if (n < 0 && errno == EINTR) { continue; }
        if (n <= 0) { break; }
        done += long(n);
    }
    return done;
}

// A result below len is the only sign of failure, so callers compare the two.
long write_all(int fd, const void* src_ptr, long len) noexcept
{
    long done = 0;
    while (done < len)
    {
        const ssize_t n = ::write(fd, static_cast<const char*>(src_ptr) + done, size_t(len - done));
        if (n < 0 && errno == EINTR) { continue; }
        if (n <= 0) { break; }
        done += long(n);
    }
    return done;
}

// The descriptor stays with the caller, which also catches the bad_alloc that the buffer may
// throw.
int write_file(int fd, const basic::SerializableInterface& image)
{
    const long len = image.get_object_size();
    // The header stores the length in 32 bits, so a larger image could not be described.
    if (len < 0 || len > long(UINT32_MAX)) { return VtpbFileOp::Err_WRITE_IMAGE; }
    VtpbFileHeader header;
    std::memcpy(header._magic, VtpbFileOp::MAGIC_0, 4);
    basic::write_be_u32(header._len_be, uint32_t(len));
    if (write_all(fd, &header, VtpbFileOp::HEADER_SIZE) != VtpbFileOp::HEADER_SIZE)
    {
        return VtpbFileOp::Err_WRITE_HEADER;
    }
    // Zeroed first, so the bytes behind each name's NUL are 0 in the file.
    std::vector<unsigned char> buf(size_t(len), 0);
    if (image.write_to_memory(buf.data()) != 0) { return VtpbFileOp::Err_WRITE_IMAGE; }
    if (write_all(fd, buf.data(), len) != len) { return VtpbFileOp::Err_WRITE_DATA; }
    // Flushed before the caller's rename, so that a crash soon afterwards does not leave the
    // target's name on a file whose data never reached the disk.
    if (::fsync(fd) != 0) { return VtpbFileOp::Err_WRITE_DATA; }
    return VtpbFileOp::Err_OK;
}

}  // namespace

int VtpbFileOp::load_bank(const char* path_0, BankManager& bank, BankConverterInterface* conv_ptr,
                          bool strict_flag)
{
    if (path_0 == nullptr) { return Err_OPEN; }
    FdCloser file(::open(path_0, O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) { return Err_OPEN; }
    struct stat st = {};
    // For a regular file st_size is the length of its content, which the length test below needs.
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) { return Err_OPEN; }

    VtpbFileHeader header;
    if (read_all(file.get(), &header, HEADER_SIZE) != HEADER_SIZE) { return Err_READ_HEADER; }
    // Only the header is in memory at this point, so the data pointer that check_header sets is of
    // no use here; the image is read into buf instead.
    const unsigned char* unused_ptr = nullptr;
    long                 len        = 0;
    const int            ret        = check_header(&header, unused_ptr, len);
    if (ret != Err_OK) { return ret; }
    // The header's length is checked against the file before any memory is taken for it.
    if (len > long(st.st_size) - HEADER_SIZE) { return Err_READ_DATA; }

    std::vector<unsigned char> buf;
    try
    {
        buf.assign(size_t(len), 0);
    }
    catch (const std::bad_alloc&)
    {
        return Err_READ_DATA;
    }
    // Bytes of the file beyond the length stated in the header are not read.
    if (read_all(file.get(), buf.data(), len) != len) { return Err_READ_DATA; }
    return check_data(buf.data(), len, bank, conv_ptr, strict_flag);
}

int VtpbFileOp::load_bank_mem(const void* data_ptr, long len, BankManager& bank,
                              BankConverterInterface* conv_ptr, bool strict_flag)
{
    // The length is tested before memcmp, which would otherwise read past a buffer of fewer than 4
    // bytes.
    if (data_ptr == nullptr || len < 4 || std::memcmp(data_ptr, MAGIC_0, 4) != 0)
    {
        return Err_MAGIC;
    }
    if (len < HEADER_SIZE) { return Err_READ_IMAGE; }
    // The header's length field is not consulted here: everything behind the header goes to the
    // decoder.
    return check_data(static_cast<const unsigned char*>(data_ptr) + HEADER_SIZE, len - HEADER_SIZE,
                      bank, conv_ptr, strict_flag);
}

int VtpbFileOp::save_bank(const char* path_0, const BankManager& bank)
{
    return save_image(path_0, bank);
}

int VtpbFileOp::save_image(const char* path_0, const basic::SerializableInterface& image)
{
    if (path_0 == nullptr) { return Err_OPEN; }
    const std::string path(path_0);
    // The temporary file lies in the target's directory because rename does not work across file
    // systems. mkostemp replaces the six X in place, so tmp_path holds the real name afterwards.
    std::string       tmp_path = path + ".XXXXXX";
    FdCloser          file(::mkostemp(tmp_path.data(), O_CLOEXEC));
    if (file.get() < 0) { return Err_OPEN; }
    // mkstemp gives 0600; keep the mode of the file being replaced, else a usual one.
    struct stat st = {};
    ::fchmod(file.get(), (::stat(path_0, &st) == 0) ? (st.st_mode & 07777) : 0644);

    int ret = Err_OK;
    // Caught here so that the temporary file is still closed and removed when memory runs out.
    try
    {
        ret = write_file(file.get(), image);
    }
    catch (const std::bad_alloc&)
    {
        ret = Err_WRITE_IMAGE;
    }
    // close_checked comes first in the condition, so it runs after a failed write too, and the
    // earlier error code is then kept.
    if (!file.close_checked() && ret == Err_OK) { ret = Err_WRITE_DATA; }
    // rename swaps the file in as one step: whoever opens the path gets either the old bank or the
    // new one, never a half-written one.
    if (ret == Err_OK && ::rename(tmp_path.c_str(), path_0) != 0) { ret = Err_OPEN; }
    if (ret != Err_OK) { ::unlink(tmp_path.c_str()); }
    return ret;
}

int VtpbFileOp::check_data(const unsigned char* data_ptr, long len, BankManager& bank,
                           BankConverterInterface* conv_ptr, bool strict_flag)
{
    try
    {
        BankManager tmp;
        if (data_ptr == nullptr || tmp.read_from_memory(data_ptr, len) != 0)
        {
            return Err_READ_IMAGE;
        }
        // Conversion comes before the strict test, so the counts compared are those of the
        // converted bank.
        if (conv_ptr != nullptr && !conv_ptr->convert_bank(tmp)) { return Err_CONVERTER; }
        if (strict_flag)
        {
            if (tmp.get_nbr_prog() != bank.get_nbr_prog()) { return Err_NBR_PROG; }
            for (int i = 0; i < tmp.get_nbr_prog(); ++i)
            {
                // The index is good for both banks, as their program counts were just found equal.
                if (tmp[i].get_nbr_param() != bank[i].get_nbr_param()) { return Err_NBR_PARAM; }
            }
        }
        // Nothing before this line changes the caller's bank, so each error return above leaves it
        // as it was.
        bank.swap(tmp);
    }
    catch (const std::bad_alloc&)
    {
        return Err_READ_IMAGE;
    }
    return Err_OK;
}

int VtpbFileOp::check_header(const VtpbFileHeader* header_ptr, const unsigned char*& data_ptr,
                             long& len)
{
    if (header_ptr == nullptr || std::memcmp(header_ptr->_magic, MAGIC_0, 4) != 0)
    {
        return Err_MAGIC;
    }
    data_ptr = reinterpret_cast<const unsigned char*>(header_ptr) + HEADER_SIZE;
    // The length is passed on as stored, up to 4294967295; load_bank compares it with the file's
    // size before using it.
    len      = long(basic::read_be_u32(header_ptr->_len_be));
    return Err_OK;
}

std::string VtpbFileOp::describe_factory_bank_failure(const char* name_0, int code)
{
    const std::string path = sys::ResourceManager::use_instance().get_file_path("VTPB", name_0);
    std::string       what;
    switch (code)
    {
    case -1: what = "is missing or cannot be read"; break;
    case Err_MAGIC: what = "is not a bank file (it does not begin with \"VTPB\")"; break;
    case Err_READ_HEADER:
    case Err_READ_DATA: what = "is cut short"; break;
    case Err_READ_IMAGE: what = "is damaged: its programs cannot be read"; break;
    default: what = "cannot be loaded (bank reader code " + std::to_string(code) + ")"; break;
    }
    // The reader takes every byte behind the header; a file shorter than its header says was cut.
    if (code == Err_READ_IMAGE)
    {
        struct stat   st                = {};
        unsigned char head[HEADER_SIZE] = {};
        // If the file cannot be opened or its header read, the text chosen above stays. With 1000
        // bytes stated and 600 present behind the header, it becomes "is cut short".
        FdCloser      file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (file.get() >= 0 && ::fstat(file.get(), &st) == 0 &&
            ::read(file.get(), head, sizeof(head)) == ssize_t(sizeof(head)) &&
            long(st.st_size) - HEADER_SIZE < long(basic::read_be_u32(head + 4)))
        {
            what = "is cut short";
        }
    }
    return "the factory bank " + path + " " + what;
}

}  // namespace mppi
