/*
 * Decodes one channel of a sound file into memory, then hands it out as an endless loop. Setting
 * the path does all the file work: path and header are checked, then the channel is picked out of
 * interleaved chunks, so restart and get_block touch memory alone. A refused file leaves no open
 * handle, while one that opens but reads badly stays open with a nonzero _read_result and no
 * channel data. The chunk headers of WAV and AIFF files are walked separately, to notice data that
 * ends too early.
 */
#include "presets/samples/SampleLoader.h"

#include "presets/samples/SampleFileOpen.h"
#include "sys/FileOp.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

SampleLoader::~SampleLoader() { close_file(); }

void SampleLoader::do_set_info(const char* path_0, int chn)
{
    // The previous file and its channel data go before _info and _path are overwritten, so an
    // early return below leaves a loader with no file open.
    close_file();
    _info    = {};
    _chn     = chn;
    _path[0] = '\0';
    if (path_0 == nullptr) { return; }
    const size_t len = std::strlen(path_0);
    // A cut path could name another file.
    if (len == 0 || len >= size_t(PATH_SIZE)) { return; }
    // The extra byte is the terminator; the length test above guarantees room for it.
    std::memcpy(_path, path_0, len + 1);

    const std::string sys_path = sys::FileOp::conv_path_port_to_sys(_path);
    if (!sys::FileOp::is_regular_file(sys_path)) { return; }

    _file_ptr = open_sample_file(sys_path.c_str(), _info, _fd);
    if (_file_ptr == nullptr) { return; }

    // The header must pass before the buffer is sized from its channel count. A refusal here
    // counts as a file that did not open, not as a read error.
    const bool ok_flag = sf_error(_file_ptr) == SF_ERR_NO_ERROR &&
                         (_info.format & FORMAT_MAJOR) != FORMAT_RAW &&
                         (_info.channels == 1 || _info.channels == 2) && _info.frames >= 1 &&
                         _info.frames <= MAX_FRAMES;
    if (!ok_flag)
    {
        close_file();
        return;
    }
    _nbr_channels = _info.channels;
    try
    {
        // If memory runs out here or while the channel grows, the file is closed, and
        // is_opened_correctly then answers false.
        _buffer.assign(size_t(BUF_FRAMES * _nbr_channels), 0.f);
        read_channel();
    }
    catch (...)
    {
        close_file();
    }
}

// Chunk by chunk into a growing buffer, so memory follows the data the stream really holds.
// A stream shorter than its header gives what it holds; one that delivers nothing, or reports an
// error, gives a read error.
void SampleLoader::read_channel()
{
    // A channel the file lacks falls back to the nearest one: channel 1 of a mono file reads
    // channel 0, and so does -1.
    const int chn = std::clamp(_chn, 0, _nbr_channels - 1);
    std::vector<float>().swap(_chn_data);
    _read_result = 0;
    while (long(_chn_data.size()) < MAX_FRAMES)
    {
        // The last request shrinks to what is left under MAX_FRAMES, so the channel never grows
        // past it.
        const long       want = std::min(BUF_FRAMES, MAX_FRAMES - long(_chn_data.size()));
        const sf_count_t got  = sf_readf_float(_file_ptr, _buffer.data(), want);
        if (got <= 0) { break; }
        const size_t old = _chn_data.size();
        _chn_data.resize(old + size_t(got));
        for (size_t i = 0; i < size_t(got); ++i)
        {
            // Frames are interleaved: in a stereo file, channel 1 of frame 3 is at index 3 * 2 + 1
            // = 7.
            _chn_data[old + i] = _buffer[i * size_t(_nbr_channels) + size_t(chn)];
        }
        if (got < want) { break; }
    }
    if (_chn_data.empty() || sf_error(_file_ptr) != SF_ERR_NO_ERROR)
    {
        std::vector<float>().swap(_chn_data);
        _read_result = ERR_SHORT_READ;
        return;
    }
    // Two separate tests are needed: the first catches a stream shorter than the frame count, the
    // second a file whose frame count was already reduced to fit. In both cases the data read is
    // dropped, so nothing can be served by mistake.
    if (long(_chn_data.size()) < _info.frames || is_data_chunk_cut())
    {
        std::vector<float>().swap(_chn_data);
        _read_result = ERR_CUT;
        return;
    }
    // Set only after a complete read; until then it stays at -1, which get_block refuses.
    _length = long(_chn_data.size());
}

// libsndfile shortens the frame count of a WAV or AIFF file to what the file holds, so the data
// chunk's own size is looked at.
bool SampleLoader::is_data_chunk_cut() const
{
    const std::string sys_path = sys::FileOp::conv_path_port_to_sys(_path);
    std::FILE*        file_ptr = std::fopen(sys_path.c_str(), "rbe");
    if (file_ptr == nullptr) { return false; }
    bool            cut_flag = false;
    const long long end      = find_declared_data_end(file_ptr);
    // When the end cannot be known or the seek fails, the file is not called cut, and the frames
    // read decide alone.
    if (end >= 0 && std::fseek(file_ptr, 0, SEEK_END) == 0)
    {
        const long long size = std::ftell(file_ptr);
        cut_flag             = size >= 0 && size < end;
    }
    std::fclose(file_ptr);
    return cut_flag;
}

long long SampleLoader::find_declared_data_end(std::FILE* file_ptr)
{
    unsigned char head[12] = {};
    if (file_ptr == nullptr || std::fseek(file_ptr, 0, SEEK_SET) != 0 ||
        std::fread(head, 1, sizeof(head), file_ptr) != sizeof(head))
    {
        return -1;
    }
    const auto is = [](const unsigned char* p, const char* id_0)
    { return std::memcmp(p, id_0, 4) == 0; };
    bool        little_flag = false;
    const char* data_id_0   = nullptr;
    if ((is(head, "RIFF") || is(head, "RIFX")) && is(head + 8, "WAVE"))
    {
        // RIFF sizes are little-endian; RIFX and AIFF sizes are big-endian, so the flag stays
        // false for them.
        little_flag = is(head, "RIFF");
        data_id_0   = "data";
    }
    else if (is(head, "FORM") && (is(head + 8, "AIFF") || is(head + 8, "AIFC")))
    {
        data_id_0 = "SSND";
    }
    else { return -1; }
    // A bounded walk: a file of empty chunks cannot keep it going.
    constexpr int MAX_CHUNKS = 1024;
    // The first chunk follows the 12 bytes of head: the container's id, its size and its type.
    long long     pos        = 12;
    for (int k = 0; k < MAX_CHUNKS; ++k)
    {
        unsigned char chunk[8] = {};
        if (std::fseek(file_ptr, long(pos), SEEK_SET) != 0 ||
            std::fread(chunk, 1, sizeof(chunk), file_ptr) != sizeof(chunk))
        {
            return -1;
        }
        const uint32_t size = little_flag ? uint32_t(chunk[4]) | uint32_t(chunk[5]) << 8 |
                                                uint32_t(chunk[6]) << 16 | uint32_t(chunk[7]) << 24
                                          : uint32_t(chunk[4]) << 24 | uint32_t(chunk[5]) << 16 |
                                                uint32_t(chunk[6]) << 8 | uint32_t(chunk[7]);
        if (is(chunk, data_id_0))
        {
            // Writers that stream leave the size at 0 or all ones: nothing is declared.
            if (size == 0 || size == 0xFFFFFFFFu) { return -1; }
            // With a 16-byte chunk ahead of the data, pos goes from 12 to 36; a data size of 1000
            // then gives 36 + 8 + 1000 = 1044, the smallest file size that is not cut.
            return pos + 8 + (long long)size;
        }
        // Chunks are padded to an even length, and the size leaves the pad byte out: a size of 5
        // moves pos by 8 + 5 + 1 = 14.
        pos += 8 + (long long)size + (size & 1u);
        if (pos > (1LL << 40)) { return -1; }
    }
    return -1;
}

void SampleLoader::close_file() noexcept
{
    if (_file_ptr != nullptr)
    {
        close_sample_file(_file_ptr, _fd);
        _position      = 0;
        _file_position = 0;
        _length        = -1;
        _read_result   = 0;
        std::vector<float>().swap(_buffer);
        std::vector<float>().swap(_chn_data);
    }
}

int SampleLoader::restart(long pos)
{
    if (_file_ptr == nullptr) { return ERR_NO_FILE; }
    if (_read_result != 0) { return _read_result; }
    _position      = pos;
    // The remainder of a negative number is negative in C++, hence the second step: with a length
    // of 100, pos -30 gives -30, then 70. The length is at least 1 here, because a file open
    // without a read error has been read whole.
    _file_position = ((pos % _length) + _length) % _length;
    return 0;
}

int SampleLoader::get_block(float dst_ptr[], long nbr_spl)
{
    if (_chn_data.empty() || _file_ptr == nullptr || _length < 1 || _nbr_channels == 0)
    {
        return ERR_NOT_READY;
    }
    return load_data(dst_ptr, nbr_spl);
}

int SampleLoader::load_data(float dst_ptr[], long nbr_spl)
{
    if (_length < 1 || long(_chn_data.size()) < _length) { return ERR_NOT_READY; }
    while (nbr_spl > 0)
    {
        // Copies up to the end of the loop, then starts over: with a length of 100 and file
        // position 70, 50 samples come as 30 and 20, and the position ends at 20. A request longer
        // than the loop goes round several times.
        const long m = std::min(_length - _file_position, nbr_spl);
        std::copy_n(_chn_data.data() + _file_position, m, dst_ptr);
        dst_ptr += m;
        _file_position += m;
        _position += m;
        nbr_spl -= m;
        if (_file_position >= _length) { _file_position = 0; }
    }
    return 0;
}

int SampleLoader::store_block(short dst_ptr[], const float src_ptr[], long nbr_spl)
{
    dsp::SampleMipMapper<dsp::SampleDataMip>::store_block_16(dst_ptr, src_ptr, nbr_spl);
    return 0;
}

void SampleLoader::convert_block(float dst_ptr[], long nbr_spl, int chn) const noexcept
{
    if (_nbr_channels <= 0) { return; }
    chn           = std::clamp(chn, 0, _nbr_channels - 1);
    // Limited to the whole frames the buffer can hold; the rest of dst_ptr is left as it was.
    const long nb = std::min(nbr_spl, long(_buffer.size()) / _nbr_channels);
    for (long i = 0; i < nb; ++i) { dst_ptr[i] = _buffer[size_t(i * _nbr_channels + chn)]; }
}
