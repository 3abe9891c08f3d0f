/*
 * Reads audio through libsndfile, and writes WAV data itself to a ByteSink. The header goes out
 * first and holds the final length, so a WavWriter must be told its frame count at the start;
 * take() holds the writes to that count and finish() throws if they fell short. The functions that
 * write a whole file create the OutputFile, write, call finish() and only then commit().
 * read_whole_file() stands apart: it loads the raw bytes of a file or pipe, with a size limit and
 * regular chances to stop.
 */
#include "WavFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace host
{

static_assert(std::endian::native == std::endian::little, "WAV data is written as it lies");

struct AudioReader::Impl
{
    SNDFILE*    file_ptr = nullptr;
    std::string path;
    ~Impl()
    {
        if (file_ptr != nullptr) { sf_close(file_ptr); }
    }
};

AudioReader::AudioReader(const std::string& path) : _impl_uptr(std::make_unique<Impl>())
{
    // libsndfile wants the format field zero when it opens a file for reading.
    SF_INFO info{};
    _impl_uptr->path     = path;
    _impl_uptr->file_ptr = sf_open(path.c_str(), SFM_READ, &info);
    if (_impl_uptr->file_ptr == nullptr)
    {
        // There is no handle after a failed open; a null one asks for the library's last open
        // error.
        throw HostError("cannot read audio file " + path + ": " + sf_strerror(nullptr));
    }
    // A throw from here still destroys _impl_uptr, whose Impl closes the file just opened.
    if (info.channels < 1 || info.channels > 256 || info.frames < 0)
    {
        throw HostError("audio file " + path + " has no usable channels");
    }
    _sample_rate = info.samplerate;
    _nbr_chn     = info.channels;
}

// Defaulted here rather than where Impl is only declared, because deleting an Impl needs its full
// definition.
AudioReader::~AudioReader() = default;

int64_t AudioReader::read(float* inter_ptr, int64_t nbr_frames)
{
    if (nbr_frames <= 0) { return 0; }
    const sf_count_t got = sf_readf_float(_impl_uptr->file_ptr, inter_ptr, nbr_frames);
    // A short count means either the end of the file or an error, and only sf_error() tells which.
    // inter_ptr needs room for nbr_frames times the channel count.
    if (got < nbr_frames && sf_error(_impl_uptr->file_ptr) != SF_ERR_NO_ERROR)
    {
        throw HostError("cannot read audio file " + _impl_uptr->path + ": " +
                        sf_strerror(_impl_uptr->file_ptr));
    }
    return got;
}

namespace
{

constexpr int64_t CHUNK_FRAMES = 1024;
constexpr int64_t MAX_RIFF     = 0xFFFFFFFF;

// Builds the header in memory, numbers low byte first: u16(0x1234) appends 34 12. tag() copies
// exactly four characters, hence the space in "fmt ".
class HeaderBytes
{
public:
    void                        tag(const char* t) { _b.insert(_b.end(), t, t + 4); }
    void                        u16(uint32_t v) { put(v, 2); }
    void                        u32(uint64_t v) { put(v, 4); }
    void                        u64(uint64_t v) { put(v, 8); }
    const std::vector<uint8_t>& bytes() const { return _b; }

private:
    void put(uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i) { _b.push_back(uint8_t(v >> (8 * i))); }
    }
    std::vector<uint8_t> _b;
};

int bytes_per_sample(WavFormat fmt) { return (fmt == WavFormat::FLOAT32) ? 4 : 2; }

std::vector<uint8_t> make_header(WavFormat fmt, int nbr_chn, int32_t rate, int64_t nbr_frames)
{
    const bool     is_float  = (fmt == WavFormat::FLOAT32);
    const int      bps       = bytes_per_sample(fmt);
    // The rest comes to 4 + 38 + 8 = 50 bytes for floats and 4 + 24 + 8 = 36 for 16-bit samples.
    // Data that would push the RIFF size past 32 bits switches the file to RF64: stereo float, at
    // 8 bytes a frame, stays plain up to 536870905 frames.
    const uint64_t data_size = uint64_t(nbr_frames) * uint64_t(nbr_chn) * uint64_t(bps);
    // After "RIFF" and its size: "WAVE", fmt (16 or 18 bytes), fact for floats, data's header.
    const uint64_t plain_rest = 4 + (is_float ? 26 + 12 : 24) + 8;
    const bool     rf64       = plain_rest + data_size > uint64_t(MAX_RIFF);
    HeaderBytes    h;
    h.tag(rf64 ? "RF64" : "RIFF");
    h.u32(rf64 ? MAX_RIFF : plain_rest + data_size);
    h.tag("WAVE");
    if (rf64)
    {
        // In RF64 the true sizes are here in 64 bits, and the 32-bit fields hold 0xFFFFFFFF
        // instead. The chunk has 8 + 8 + 8 + 4 = 28 bytes of content; with its own 8-byte header
        // that makes the 36 added to the RIFF size.
        h.tag("ds64");
        h.u32(28);
        h.u64(plain_rest + 36 + data_size);
        h.u64(data_size);
        h.u64(uint64_t(nbr_frames));
        h.u32(0);
    }
    h.tag("fmt ");
    h.u32(is_float ? 18 : 16);
    // Format 3 is IEEE float, 1 is integer PCM.
    h.u16(is_float ? 3 : 1);
    h.u16(uint32_t(nbr_chn));
    h.u32(uint32_t(rate));
    // Bytes per second: stereo float at 48000 Hz gives 48000 * 8 = 384000.
    h.u32(uint32_t(rate) * uint32_t(nbr_chn * bps));
    h.u16(uint32_t(nbr_chn * bps));
    h.u16(uint32_t(bps * 8));
    if (is_float)
    {
        // The size of an empty format extension; these two bytes make the float chunk 18 long
        // instead of 16.
        h.u16(0);
        h.tag("fact");
        h.u32(4);
        h.u32(rf64 ? MAX_RIFF : uint64_t(nbr_frames));
    }
    h.tag("data");
    // Samples take 2 or 4 bytes, so the data size is even and needs no RIFF padding byte.
    h.u32(rf64 ? MAX_RIFF : data_size);
    return h.bytes();
}

}  // namespace

int64_t WavWriter::get_header_size(WavFormat fmt, int nbr_chn, int64_t nbr_frames)
{
    // The rate fills a field of fixed width, so any value gives the same size. The frame count
    // does matter: 44 bytes for 16-bit and 58 for float, plus 36 once the length calls for RF64.
    return int64_t(make_header(fmt, nbr_chn, 1, nbr_frames).size());
}

WavWriter::WavWriter(ByteSink& sink, int32_t sample_rate, int nbr_chn, int64_t nbr_frames,
                     WavFormat fmt)
    : _sink(sink), _nbr_chn(nbr_chn), _nbr_frames(nbr_frames), _fmt(fmt)
{
    if (nbr_chn < 1 || nbr_chn > 256 || sample_rate <= 0 || nbr_frames < 0)
    {
        throw HostError("a WAV file of " + std::to_string(nbr_chn) + " channels at " +
                        std::to_string(sample_rate) + " Hz cannot be written");
    }
    // The header is sent at once, so a file of no frames is complete without any write.
    const std::vector<uint8_t> header = make_header(fmt, nbr_chn, sample_rate, nbr_frames);
    _sink.write(header.data(), header.size());
    if (fmt == WavFormat::FLOAT32) { _buf.resize(size_t(CHUNK_FRAMES * nbr_chn) * sizeof(float)); }
}

// Every write passes here before its data reaches the sink, so _written never exceeds _nbr_frames.
// Comparing with what remains avoids a sum that could overflow.
void WavWriter::take(int64_t nbr_frames)
{
    if (nbr_frames < 0 || nbr_frames > _nbr_frames - _written)
    {
        throw HostError("more frames than the WAV file's length of " + std::to_string(_nbr_frames));
    }
    _written += nbr_frames;
}

void WavWriter::write(const float* inter_ptr, int64_t nbr_frames)
{
    if (_fmt != WavFormat::FLOAT32) { throw HostError("float frames for a 16-bit WAV file"); }
    take(nbr_frames);
    _sink.write(inter_ptr, size_t(nbr_frames) * size_t(_nbr_chn) * sizeof(float));
}

void WavWriter::write(const int16_t* inter_ptr, int64_t nbr_frames)
{
    if (_fmt != WavFormat::PCM16) { throw HostError("16-bit frames for a float WAV file"); }
    take(nbr_frames);
    _sink.write(inter_ptr, size_t(nbr_frames) * size_t(_nbr_chn) * sizeof(int16_t));
}

void WavWriter::write_planar(const float* const* chn_ptr_arr, int64_t nbr_frames)
{
    if (_fmt != WavFormat::FLOAT32) { throw HostError("float frames for a 16-bit WAV file"); }
    take(nbr_frames);
    float* inter_ptr = reinterpret_cast<float*>(_buf.data());
    // Interleaves up to 1024 frames at a time in _buf, which the constructor sized for that. In
    // stereo, sample 3 of channel 1 lands at index 3 * 2 + 1 = 7.
    for (int64_t pos = 0; pos < nbr_frames; pos += CHUNK_FRAMES)
    {
        const int64_t n = std::min(CHUNK_FRAMES, nbr_frames - pos);
        for (int64_t i = 0; i < n; ++i)
        {
            for (int c = 0; c < _nbr_chn; ++c)
            {
                inter_ptr[i * _nbr_chn + c] = chn_ptr_arr[c][pos + i];
            }
        }
        _sink.write(inter_ptr, size_t(n) * size_t(_nbr_chn) * sizeof(float));
    }
}

// Writes nothing: it only compares the counts, so it must be called before the output is
// committed.
void WavWriter::finish() const
{
    if (_written != _nbr_frames)
    {
        throw HostError("the WAV file got " + std::to_string(_written) + " of its " +
                        std::to_string(_nbr_frames) + " frames");
    }
}

AudioData read_audio_file(const std::string& path, int64_t max_frames)
{
    AudioReader        in(path);
    const int          nbr_chn = in.get_nbr_chn();
    std::vector<float> inter;
    int64_t            got = 0;
    // In chunks: the header's frame count is only a claim, and never more is read than asked for.
    while (got < max_frames)
    {
        const int64_t want = std::min<int64_t>(max_frames - got, 65536);
        // Grows by one chunk before each read. After a short read inter is longer than the audio,
        // so the copy below goes by got, not by its size.
        inter.resize(size_t(got + want) * size_t(nbr_chn));
        const int64_t n = in.read(inter.data() + size_t(got) * size_t(nbr_chn), want);
        got += n;
        // Errors have thrown inside read(), so a short count here is the end of the file.
        if (n < want) { break; }
    }
    AudioData data;
    data.sample_rate = in.get_sample_rate();
    data.nbr_frames  = got;
    data.chn_arr.assign(size_t(nbr_chn), std::vector<float>(size_t(got)));
    for (int64_t i = 0; i < got; ++i)
    {
        for (int c = 0; c < nbr_chn; ++c)
        {
            data.chn_arr[size_t(c)][size_t(i)] = inter[size_t(i) * size_t(nbr_chn) + size_t(c)];
        }
    }
    return data;
}

// Each channel must hold at least data.nbr_frames samples, since write_planar() reads that many
// from every pointer.
void write_wav_float(const std::string& path, const AudioData& data)
{
    std::vector<const float*> chn_ptr_arr;
    for (const auto& c : data.chn_arr) { chn_ptr_arr.push_back(c.data()); }
    OutputFile f(path);
    WavWriter w(f, data.sample_rate, int(data.chn_arr.size()), data.nbr_frames, WavFormat::FLOAT32);
    w.write_planar(chn_ptr_arr.data(), data.nbr_frames);
    w.finish();
    // Last, so that a throw while writing or from finish() skips it.
    f.commit();
}

namespace
{

template <typename T>
void write_inter(const std::string& path, int32_t sample_rate, int nbr_chn,
                 const std::vector<T>& inter, WavFormat fmt)
{
    // Whole frames only: 7 samples in 2 channels make 3 frames. A channel count of 0 avoids the
    // division and is then refused by WavWriter.
    const int64_t frames = (nbr_chn > 0) ? int64_t(inter.size()) / nbr_chn : 0;
    OutputFile    f(path);
    WavWriter     w(f, sample_rate, nbr_chn, frames, fmt);
    w.write(inter.data(), frames);
    w.finish();
    f.commit();
}

}  // namespace

void write_wav(const std::string& path, int32_t sample_rate, int nbr_chn,
               const std::vector<float>& inter)
{
    write_inter(path, sample_rate, nbr_chn, inter, WavFormat::FLOAT32);
}

void write_wav(const std::string& path, int32_t sample_rate, int nbr_chn,
               const std::vector<int16_t>& inter)
{
    write_inter(path, sample_rate, nbr_chn, inter, WavFormat::PCM16);
}

std::vector<uint8_t> read_whole_file(const std::string& path, size_t max_len,
                                     const std::function<void()>& check_stop)
{
    // Not blocking: a FIFO that no one writes yet leaves the wait below to look at check_stop.
    struct Fd
    {
        int fd;
        ~Fd() { ::close(fd); }
    } const f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (f.fd < 0) { throw HostError("cannot open " + path + ": " + std::strerror(errno)); }
    struct stat st
    {
    };
    if (::fstat(f.fd, &st) != 0)
    {
        throw HostError("cannot read " + path + ": " + std::strerror(errno));
    }
    // A folder opens like a file and fails only at the first read.
    if (S_ISDIR(st.st_mode)) { throw HostError("cannot read " + path + ": it is a folder"); }
    const auto too_large = [&]
    { return HostError(path + " is larger than " + std::to_string(max_len) + " bytes"); };
    std::vector<uint8_t> data;
    if (S_ISREG(st.st_mode))
    {
        // Only a regular file tells its size beforehand; the check in the loop covers pipes and a
        // file that grows while it is read.
        if (uint64_t(st.st_size) > max_len) { throw too_large(); }
        data.reserve(size_t(st.st_size));
    }
    // A piece at a time, so that a stop is seen between pieces, and while a pipe waits.
    constexpr int        WAIT_MS = 100;
    std::vector<uint8_t> piece(size_t(256) << 10);
    for (;;)
    {
        // Runs before every wait, so an idle pipe delays a stop by about 100 ms at most.
        if (check_stop) { check_stop(); }
        pollfd    pfd{f.fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, WAIT_MS);
        if (ready < 0 && errno != EINTR)
        {
            throw HostError("cannot read " + path + ": " + std::strerror(errno));
        }
        // Covers both a timeout, 0, and a wait cut short by a signal, -1 with EINTR.
        if (ready <= 0) { continue; }
        const ssize_t n = ::read(f.fd, piece.data(), piece.size());
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) { continue; }
        if (n < 0) { throw HostError("cannot read " + path + ": " + std::strerror(errno)); }
        if (n == 0) { break; }
        // data never holds more than max_len, so the subtraction cannot wrap.
        if (size_t(n) > max_len - data.size()) { throw too_large(); }
        data.insert(data.end(), piece.begin(), piece.begin() + n);
    }
    return data;
}

}  // namespace host
