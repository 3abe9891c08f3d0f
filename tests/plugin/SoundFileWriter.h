#pragma once

#include <sndfile.h>

#include <string>
#include <vector>

namespace tvx::test
{

// Writes interleaved frames with libsndfile; false when the format or the file is refused.
inline bool write_sound_file(const std::string& path, int format, int rate, int channels,
                             const std::vector<float>& frame_arr)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels   = channels;
    info.format     = format;
    SNDFILE* f      = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) { return false; }
    // Full scale stays full scale, without libsndfile's normalisation into 0x7FFF.
    sf_command(f, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const sf_count_t nbr = sf_count_t(frame_arr.size()) / channels;
    const bool       ok  = sf_writef_float(f, frame_arr.data(), nbr) == nbr;
    return sf_close(f) == 0 && ok;
}

}  // namespace tvx::test
