#pragma once

#include "dsp/osc/SampleData.h"
#include "dsp/osc/SampleMipMapper.h"
#include "dsp/osc/SplLoadObjInfo.h"

#include <sndfile.h>

#include <cstdio>
#include <vector>

// Reads one sample file with libsndfile and serves one of its channels to the mip mapper, as a
// loop: reads before the start or past the end wrap around. The header's frame count is never
// trusted for memory: the chosen channel is read whole, in chunks, until the stream ends, and its
// length is what was read. A file whose data ends before its header says (its frame count, or
// the size of its WAV or AIFF data chunk) is damaged: it is not served. Lives for one load
// attempt. [bkg]
class SampleLoader : public dsp::SplLoadMonoSpInterface<dsp::SampleDataMip>
{
public:
    // Error codes, returned through the mip mapper's build.
    static constexpr int ERR_NO_FILE    = -999;  // restart: no open file
    static constexpr int ERR_NOT_READY  = -998;  // get_block: no file, buffer, length or channels
    static constexpr int ERR_SHORT_READ = -994;  // the file delivered no frame or a read error
    static constexpr int ERR_CUT        = -995;  // the data ends before the header says
    static constexpr int ERR_SEEK       = -993;  // unused: the data is read whole, never sought

    static constexpr long PATH_SIZE    = dsp::SplLoadObjInfo::PATH_SIZE;
    static constexpr long BUF_FRAMES   = 32768;
    static constexpr long MAX_FRAMES   = 1L << 30;
    static constexpr int  FORMAT_RAW   = 0x00040000;  // headerless data: nothing to trust
    static constexpr int  FORMAT_MAJOR = 0x0FFF0000;

    SampleLoader() noexcept                      = default;
    SampleLoader(const SampleLoader&)            = delete;
    SampleLoader& operator=(const SampleLoader&) = delete;
    ~SampleLoader() override;

    int restart(long pos) override;
    int get_block(float dst_ptr[], long nbr_spl) override;
    // floor(x * 32768 + 0.5), clamped to 16 bits.
    int store_block(short dst_ptr[], const float src_ptr[], long nbr_spl) override;
    int stop() override { return 0; }

    bool           is_opened_correctly() const noexcept { return _file_ptr != nullptr; }
    const SF_INFO& get_info() const noexcept { return _info; }
    void           close_file() noexcept;
    // 0, or the error of reading the file at set_info (then nothing is served).
    int get_read_result() const noexcept { return _read_result; }
    int load_data(float dst_ptr[], long nbr_spl);
    // Channel chn of the first nbr_spl frames of the last chunk read.
    void convert_block(float dst_ptr[], long nbr_spl, int chn) const noexcept;

    const char* get_path() const noexcept { return _path; }
    long        get_length() const noexcept { return _length; }
    long        get_position() const noexcept { return _position; }
    long        get_file_position() const noexcept { return _file_position; }
    int         get_nbr_channels() const noexcept { return _nbr_channels; }

    // Where the data chunk of a WAV (RIFF, RIFX) or AIFF (AIFF, AIFC) file says its data ends,
    // from the file's start; -1 for other files, a data chunk of unknown size (0 or all ones) or
    // none found. Reads the chunk headers only. [bkg]
    static long long find_declared_data_end(std::FILE* file_ptr);

protected:
    // A path of PATH_SIZE bytes or more is refused whole (never cut), as is an empty one, and
    // anything but a regular file: a FIFO or a terminal would block the open or the reads.
    void do_set_info(const char* path_0, int chn) override;

private:
    void read_channel();
    bool is_data_chunk_cut() const;

    char               _path[PATH_SIZE] = {};  // portable form
    int                _chn             = -1;
    SF_INFO            _info            = {};
    SNDFILE*           _file_ptr        = nullptr;
    int                _fd              = -1;  // _file_ptr's, closed with it
    long               _length          = -1;  // frames read
    long               _position        = 0;   // last restart position plus frames delivered
    long               _file_position   = 0;   // 0 .. length - 1
    int                _nbr_channels    = 0;
    std::vector<float> _buffer;    // BUF_FRAMES interleaved frames
    std::vector<float> _chn_data;  // the chosen channel, whole
    int                _read_result = 0;
};
