/*
 * Gathers rendered frames in _inter, sends them in pieces of some 64 kB to a temporary file
 * already unlinked, and turns them into a WAV once their number is known. write_planar() fills
 * _inter and flush() empties it into the file. copy_to() flushes the rest, rewinds and reads it
 * all back through the same _inter.
 */
#include "Spool.h"

#include "WavFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace host
{

namespace
{

constexpr size_t BUF_BYTES = 65536;

}  // namespace

Spool::Spool(int nbr_chn, const std::string& folder, const std::string& name_prefix)
    : _nbr_chn(size_t(nbr_chn))
{
    const char* dir_0 = std::getenv("TMPDIR");
    // With no folder and TMPDIR unset or empty, the template is "/tmp/" + name_prefix + "XXXXXX";
    // mkstemp() replaces the X's in place.
    std::string tmpl =
        (!folder.empty()
             ? folder
             : std::string((dir_0 != nullptr && dir_0[0] != '\0') ? dir_0 : "/tmp") + "/") +
        name_prefix + "XXXXXX";
    _folder = tmpl.substr(0, tmpl.rfind('/'));
    _fd     = ::mkstemp(tmpl.data());
    // A throw here skips the destructor, so close() never gets the -1.
    if (_fd < 0)
    {
        throw HostError("cannot make a spool file in " + _folder + ": " + std::strerror(errno));
    }
    ::unlink(tmpl.c_str());
    // The size is tested only after a whole frame, so _inter can pass 16384 floats by up to a
    // frame less one sample.
    _inter.reserve(BUF_BYTES / sizeof(float) + _nbr_chn);
}

Spool::~Spool() { ::close(_fd); }

void Spool::write_planar(const float* const* chn_arr, int32_t len)
{
    for (int32_t i = 0; i < len; ++i)
    {
        for (size_t c = 0; c < _nbr_chn; ++c) { _inter.push_back(chn_arr[c][i]); }
        if (_inter.size() * sizeof(float) >= BUF_BYTES) { flush(); }
    }
    _nbr_frames += len;
}

void Spool::flush()
{
    write_all(_inter.data(), _inter.size() * sizeof(float));
    _inter.clear();
}

void Spool::copy_to(ByteSink& sink, int32_t sample_rate)
{
    // The frames still in memory must reach the file before it is rewound.
    flush();
    WavWriter wav(sink, sample_rate, int(_nbr_chn), _nbr_frames, WavFormat::FLOAT32);
    if (::lseek(_fd, 0, SEEK_SET) != 0) { fail("cannot read back the output spooled in "); }
    constexpr int64_t CHUNK = 16384;
    _inter.resize(size_t(CHUNK) * _nbr_chn);
    for (int64_t pos = 0; pos < _nbr_frames; pos += CHUNK)
    {
        const int64_t n     = std::min(CHUNK, _nbr_frames - pos);
        const size_t  bytes = size_t(n) * _nbr_chn * sizeof(float);
        size_t        got   = 0;
        while (got < bytes)
        {
            // read() leaves errno alone at the end of the file, so the 0 set here lets fail() tell
            // an early end from an error.
            errno = 0;
            const ssize_t r =
                ::read(_fd, reinterpret_cast<char*>(_inter.data()) + got, bytes - got);
            if (r < 0 && errno == EINTR) { continue; }
            if (r <= 0) { fail("cannot read back the output spooled in "); }
            got += size_t(r);
        }
        wav.write(_inter.data(), n);
    }
    wav.finish();
    // What was read back must not be taken for frames waiting to be written.
    _inter.clear();
}

void Spool::fail(const char* what_0) const
{
    throw HostError(what_0 + _folder + ": " +
                    (errno != 0 ? std::strerror(errno) : "the spool file ended early"));
}

void Spool::write_all(const void* data_ptr, size_t len)
{
    const char* pos = static_cast<const char*>(data_ptr);
    while (len > 0)
    {
        errno           = 0;
        const ssize_t n = ::write(_fd, pos, len);
        if (n < 0 && errno == EINTR) { continue; }
        if (n <= 0) { fail("cannot spool the output in "); }
        // write() may accept only a part; the loop goes on from there.
        pos += n;
        len -= size_t(n);
    }
}

}  // namespace host
