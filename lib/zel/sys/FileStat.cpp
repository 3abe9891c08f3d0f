/*
 * Fills a FileDescriptor from one statx() call, converting kernel timestamps to UtcTime ticks. On
 * failure the caller's descriptor is left untouched.
 */
#include "zel/sys/FileStat.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace zel::sys
{

namespace
{

UtcTime make_time(const statx_timestamp& ts) noexcept
{
    UtcTime t;
    // Nanoseconds are cut to 100 ns ticks: 250 gives 2.
    t.set(int64_t(ts.tv_sec) * UtcTime::_ticks_per_sec + ts.tv_nsec / 100 + UtcTime::C_TIME_OFFSET);
    return t;
}

}  // namespace

int FileStat::read(const std::string& path, const std::string& name, util::FileDescriptor& fd)
{
    struct statx st
    {
    };
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &st) !=
        0)
    {
        return errno;
    }
    const bool    dir_flag = S_ISDIR(st.stx_mode);
    // Looks at the mode bits, not at the caller's rights: 0444 is read-only, 0644 is not.
    const bool    ro_flag  = (st.stx_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    const UtcTime modif    = make_time(st.stx_mtime);
    // The returned mask tells whether the file system supplied a birth time.
    const UtcTime creation = ((st.stx_mask & STATX_BTIME) != 0) ? make_time(st.stx_btime) : modif;
    fd                     = util::FileDescriptor(name, creation, modif, (long long)(st.stx_size),
                                                  util::FileDescriptor::make_flags(dir_flag, ro_flag, false, false));
    return 0;
}

}  // namespace zel::sys
