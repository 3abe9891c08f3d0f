#pragma once

#include "OutputFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host
{

// Channels side by side, each nbr_frames long.
struct AudioData
{
    int32_t                         sample_rate = 0;
    int64_t                         nbr_frames  = 0;
    std::vector<std::vector<float>> chn_arr;
};

// Reads any format libsndfile knows, a block at a time. Throws HostError.
class AudioReader
{
public:
    explicit AudioReader(const std::string& path);
    ~AudioReader();
    AudioReader(const AudioReader&)            = delete;
    AudioReader& operator=(const AudioReader&) = delete;

    int32_t get_sample_rate() const noexcept { return _sample_rate; }
    int     get_nbr_chn() const noexcept { return _nbr_chn; }
    // Up to nbr_frames interleaved frames; fewer only at the end of the file.
    int64_t read(float* inter_ptr, int64_t nbr_frames);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl_uptr;
    int32_t               _sample_rate = 0;
    int                   _nbr_chn     = 0;
};

enum class WavFormat
{
    FLOAT32,  // IEEE float, with its fact chunk
    PCM16
};

// Writes a WAV file of a length fixed in advance into a sink. The header goes out first and is
// never revisited, so the sink need not seek (a device or a FIFO takes it as well as a file);
// data past 4 GB makes an RF64 file. Throws HostError, from the sink or when the frames written
// do not match the length announced.
class WavWriter
{
public:
    WavWriter(ByteSink& sink, int32_t sample_rate, int nbr_chn, int64_t nbr_frames, WavFormat fmt);

    // Interleaved frames; the float form needs FLOAT32, the 16-bit one PCM16.
    void write(const float* inter_ptr, int64_t nbr_frames);
    void write(const int16_t* inter_ptr, int64_t nbr_frames);
    // Channels side by side (FLOAT32).
    void write_planar(const float* const* chn_ptr_arr, int64_t nbr_frames);
    // Throws unless every announced frame was written.
    void finish() const;

    // Bytes before the sample data.
    static int64_t get_header_size(WavFormat fmt, int nbr_chn, int64_t nbr_frames);

private:
    void take(int64_t nbr_frames);

    ByteSink&            _sink;
    int                  _nbr_chn;
    int64_t              _nbr_frames;
    WavFormat            _fmt;
    int64_t              _written = 0;
    std::vector<uint8_t> _buf;
};

// The whole file, at most max_frames frames of it (the header's frame count is only a claim).
AudioData read_audio_file(const std::string& path, int64_t max_frames = INT64_MAX);
// A 32-bit float WAV file through an OutputFile.
void write_wav_float(const std::string& path, const AudioData& data);
// Interleaved frames of nbr_chn channels through an OutputFile.
void write_wav(const std::string& path, int32_t sample_rate, int nbr_chn,
               const std::vector<float>& inter);
void write_wav(const std::string& path, int32_t sample_rate, int nbr_chn,
               const std::vector<int16_t>& inter);

// The whole file, when it holds at most max_len bytes; a larger regular file is refused before it
// is read. A FIFO or pipe is read until its writer closes it. check_stop, when given, is called
// between pieces and while a pipe has nothing to read, at least ten times a second: a caller
// stops a long read by throwing from it.
std::vector<uint8_t> read_whole_file(const std::string& path, size_t max_len,
                                     const std::function<void()>& check_stop = {});

}  // namespace host
