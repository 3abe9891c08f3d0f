#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

namespace host
{

namespace
{

std::string folder_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) { return "."; }
    return (slash == 0) ? "/" : path.substr(0, slash);
}

// A new file beside path, made with O_EXCL so that nothing planted under the name is followed.
int open_temp_beside(const std::string& path, std::string& tmp_path)
{
    static const char  ALNUM[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::string name = path + ".tmp";
        for (int i = 0; i < 6; ++i) { name += ALNUM[rd() % (sizeof(ALNUM) - 1)]; }
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
        {
            tmp_path = name;
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

std::string OutputFile::resolve_links(const std::string& path)
{
    std::string cur = path;
    for (int hop = 0; hop < 40; ++hop)
    {
        struct stat st
        {
        };
        if (::lstat(cur.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) { return cur; }
        std::vector<char> buf(size_t(st.st_size > 0 ? st.st_size : 4095) + 1);
        const ssize_t     n = ::readlink(cur.c_str(), buf.data(), buf.size());
        if (n <= 0 || size_t(n) >= buf.size()) { return cur; }
        const std::string dest(buf.data(), size_t(n));
        cur = (dest.front() == '/') ? dest : folder_of(cur) + "/" + dest;
    }
    return cur;
}

OutputFile::OutputFile(const std::string& path, Create when) : _path(path)
{
    if (path.empty()) { throw HostError("cannot write an empty path"); }
    _target_path = resolve_links(path);
    struct stat st
    {
    };
    const bool exists = ::stat(_target_path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) { fail(std::strerror(errno)); }
    if (exists && S_ISDIR(st.st_mode)) { fail("it is a folder"); }
    if (exists && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode)))
    {
        // A device or FIFO is the destination itself: replacing it would destroy it.
        _direct_flag = true;
        _fd          = ::open(_target_path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (_fd < 0) { fail(std::strerror(errno)); }
        return;
    }
    if (exists && !S_ISREG(st.st_mode)) { fail("it is neither a file nor a device"); }
    if (when == Create::AT_ONCE)
    {
        open_temp();
        return;
    }
    // The folder must take a new file now, not only once the render is over. A file without a
    // name proves it and goes with its descriptor; where the file system makes none (or refuses
    // it), a named one made and removed at once gives the reason a later one would meet.
    const int probe =
        ::open(folder_of(_target_path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe >= 0) { ::close(probe); }
    else
    {
        std::string probe_path;
        const int   fd = open_temp_beside(_target_path, probe_path);
        if (fd < 0) { fail_new_file(errno); }
        ::close(fd);
        ::unlink(probe_path.c_str());
    }
    _pending_flag = true;
}

void OutputFile::open_temp()
{
    _pending_flag = false;
    _fd           = open_temp_beside(_target_path, _tmp_path);
    if (_fd < 0)
    {
        const int err = errno;
        _tmp_path.clear();
        fail_new_file(err);
    }
    // A file replaced keeps its permission bits.
    struct stat st
    {
    };
    if (::stat(_target_path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::fchmod(_fd, st.st_mode & 07777) != 0)
    {
        fail(std::strerror(errno));
    }
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() noexcept
{
    if (_fd >= 0)
    {
        ::close(_fd);
        _fd = -1;
    }
    if (!_tmp_path.empty())
    {
        ::unlink(_tmp_path.c_str());
        _tmp_path.clear();
    }
}

void OutputFile::fail(const std::string& why) const
{
    throw HostError("cannot write " + _path + ": " + why);
}

void OutputFile::fail_new_file(int err) const
{
    // ENOENT also comes from a folder that is there but takes no new file (/proc).
    struct stat dir_st
    {
    };
    if (err == ENOENT && ::stat(folder_of(_target_path).c_str(), &dir_st) != 0)
    {
        fail("the folder " + folder_of(_target_path) + " does not exist");
    }
    fail(std::strerror(err));
}

void OutputFile::write(const void* data_ptr, size_t len)
{
    if (_pending_flag) { open_temp(); }
    if (_fd < 0) { fail("already closed"); }
    const char* pos = static_cast<const char*>(data_ptr);
    while (len > 0)
    {
        const ssize_t n = ::write(_fd, pos, len);
        if (n < 0 && errno == EINTR) { continue; }
        if (n < 0) { fail(std::strerror(errno)); }
        if (n == 0) { fail("nothing more was taken"); }
        pos += n;
        len -= size_t(n);
    }
}

void OutputFile::finish()
{
    if (_pending_flag) { open_temp(); }
    if (_fd < 0) { fail("already closed"); }
    // A file must be on disk before it takes the old one's place; a device has nothing to sync.
    if (!is_direct() && ::fsync(_fd) != 0) { fail(std::strerror(errno)); }
    const int ret = ::close(_fd);
    _fd           = -1;
    if (ret != 0) { fail(std::strerror(errno)); }
    _finished_flag = true;
}

void OutputFile::commit()
{
    if (!_finished_flag) { finish(); }
    if (!is_direct() && !_tmp_path.empty())
    {
        if (::rename(_tmp_path.c_str(), _target_path.c_str()) != 0) { fail(std::strerror(errno)); }
        _tmp_path.clear();
    }
}

void write_file_safely(const std::string& path, const void* data_ptr, size_t len)
{
    OutputFile f(path);
    f.write(data_ptr, len);
    f.commit();
}

}  // namespace host
