/*
 * Moves audio and raw bytes between files and memory, reporting failures as HostError. libsndfile
 * exchanges interleaved frames while AudioData keeps one vector per channel, so reading and
 * writing audio both pass through an interleaved buffer. Both writers fill a temporary file, close
 * it and only then rename it over the target, removing it when the write or rename fails.
 */
#include "WavFile.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace host
{

namespace
{

struct SndCloser
{
    void operator()(SNDFILE* f) const noexcept { sf_close(f); }
};

// Stays beside the target because a rename cannot cross file systems; the process id keeps two
// processes writing the same path apart, e.g. out.wav.tmp123 for process 123.
std::string temp_path_for(const std::string& path)
{
    return path + ".tmp" + std::to_string(::getpid());
}

}  // namespace

AudioData read_audio_file(const std::string& path, int64_t max_frames)
{
    SF_INFO                             info{};
    std::unique_ptr<SNDFILE, SndCloser> f(sf_open(path.c_str(), SFM_READ, &info));
    if (!f) { throw HostError("cannot read audio file " + path + ": " + sf_strerror(nullptr)); }
    if (info.channels < 1 || info.channels > 256 || info.frames < 0)
    {
        throw HostError("audio file " + path + " has no usable channels");
    }
    // The header's frame count is only a claim: never more is read than asked for.
    const sf_count_t want = std::min<sf_count_t>(info.frames, std::max<int64_t>(max_frames, 0));
    AudioData        data;
    data.sample_rate = info.samplerate;
    std::vector<float> inter(size_t(want) * size_t(info.channels));
    // Fewer frames than wanted may arrive, so got, not want, sets nbr_frames and the channel
    // lengths. When nothing is wanted, each channel becomes an empty vector.
    const sf_count_t   got = (want > 0) ? sf_readf_float(f.get(), inter.data(), want) : 0;
    data.nbr_frames        = got;
    data.chn_arr.assign(size_t(info.channels), std::vector<float>(size_t(got)));
    for (sf_count_t i = 0; i < got; ++i)
    {
        for (int c = 0; c < info.channels; ++c)
        {
            // In stereo, frame 3 of channel 1 comes from index 3 * 2 + 1 = 7.
            data.chn_arr[size_t(c)][size_t(i)] =
                inter[size_t(i) * size_t(info.channels) + size_t(c)];
        }
    }
    return data;
}

void write_wav_float(const std::string& path, const AudioData& data)
{
    const int nbr_chn = int(data.chn_arr.size());
    SF_INFO   info{};
    info.samplerate       = data.sample_rate;
    info.channels         = nbr_chn;
    info.format           = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    const std::string tmp = temp_path_for(path);
    {
        // The handle lives in this block so that the file is closed, and its data flushed, before
        // the rename below.
        std::unique_ptr<SNDFILE, SndCloser> f(sf_open(tmp.c_str(), SFM_WRITE, &info));
        if (!f) { throw HostError("cannot write " + path + ": " + sf_strerror(nullptr)); }
        // Each channel must hold at least nbr_frames samples; the copy does not check.
        std::vector<float> inter(size_t(data.nbr_frames) * size_t(nbr_chn));
        for (int64_t i = 0; i < data.nbr_frames; ++i)
        {
            for (int c = 0; c < nbr_chn; ++c)
            {
                inter[size_t(i) * size_t(nbr_chn) + size_t(c)] = data.chn_arr[size_t(c)][size_t(i)];
            }
        }
        if (sf_writef_float(f.get(), inter.data(), data.nbr_frames) != data.nbr_frames)
        {
            f.reset();
            std::remove(tmp.c_str());
            throw HostError("cannot write " + path + ": write failed");
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0)
    {
        std::remove(tmp.c_str());
        throw HostError("cannot write " + path + ": rename failed");
    }
}

void write_file_safely(const std::string& path, const void* data_ptr, size_t len)
{
    const std::string tmp = temp_path_for(path);
    FILE*             f   = std::fopen(tmp.c_str(), "wb");
    if (f == nullptr) { throw HostError("cannot write " + path); }
    const bool ok = std::fwrite(data_ptr, 1, len, f) == len;
    // Evaluated left to right: the file is closed even after a short write, buffered data that
    // fails to reach the disk shows up here, and the rename runs only if both went well.
    if (std::fclose(f) != 0 || !ok || std::rename(tmp.c_str(), path.c_str()) != 0)
    {
        std::remove(tmp.c_str());
        throw HostError("cannot write " + path);
    }
}

std::vector<uint8_t> read_whole_file(const std::string& path, size_t max_len)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) { throw HostError("cannot open " + path); }
    std::vector<uint8_t> data;
    uint8_t              buf[65536];
    size_t               n = 0;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0)
    {
        // Tested before appending, so data never outgrows max_len and a file of exactly max_len
        // bytes passes.
        if (data.size() + n > max_len)
        {
            std::fclose(f);
            throw HostError(path + " is larger than " + std::to_string(max_len) + " bytes");
        }
        data.insert(data.end(), buf, buf + n);
    }
    // fread returns 0 at the end and on an error alike; the stream must be asked before it is
    // closed.
    const bool err = std::ferror(f) != 0;
    std::fclose(f);
    if (err) { throw HostError("cannot read " + path); }
    return data;
}

}  // namespace host
