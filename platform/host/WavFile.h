#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace host
{

class HostError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Channels side by side, each nbr_frames long.
struct AudioData
{
    int32_t                         sample_rate = 0;
    int64_t                         nbr_frames  = 0;
    std::vector<std::vector<float>> chn_arr;
};

// Through libsndfile. Reading takes any format libsndfile knows; writing makes a WAV file of
// 32-bit floats, through a temporary file in the same folder, so that a failed write leaves an
// existing file as it was. Both throw HostError.
// Reads at most max_frames frames.
AudioData read_audio_file(const std::string& path, int64_t max_frames = INT64_MAX);
void      write_wav_float(const std::string& path, const AudioData& data);

// Writes bytes through a temporary file in the same folder and a rename.
void write_file_safely(const std::string& path, const void* data_ptr, size_t len);
// The whole file, when it holds at most max_len bytes.
std::vector<uint8_t> read_whole_file(const std::string& path, size_t max_len);

}  // namespace host
