/*
 * Opens a sound file on a descriptor obtained here, lends it to libsndfile, and closes both
 * together.
 */
#include "presets/samples/SampleFileOpen.h"

#include <fcntl.h>
#include <unistd.h>

SNDFILE* open_sample_file(const char* sys_path_0, SF_INFO& info, int& fd) noexcept
{
    fd = (sys_path_0 != nullptr) ? ::open(sys_path_0, O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) { return nullptr; }
    // The descriptor stays ours, whatever libsndfile does on a failed opening.
    SNDFILE* file_ptr = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    if (file_ptr == nullptr)
    {
        ::close(fd);
        fd = -1;
    }
    return file_ptr;
}

void close_sample_file(SNDFILE*& file_ptr, int& fd) noexcept
{
    // The handle goes first, while its descriptor is still open; SF_FALSE at opening left the
    // descriptor for the close that follows.
    if (file_ptr != nullptr) { sf_close(file_ptr); }
    if (fd >= 0) { ::close(fd); }
    file_ptr = nullptr;
    fd       = -1;
}
