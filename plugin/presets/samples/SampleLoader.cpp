#include "presets/samples/SampleLoader.h"

#include "sys/FileOp.h"

#include <algorithm>
#include <cstring>

SampleLoader::~SampleLoader() { close_file(); }

void SampleLoader::do_set_info(const char* path_0, int chn)
{
    close_file();
    _info    = {};
    _chn     = chn;
    _path[0] = '\0';
    if (path_0 == nullptr) { return; }
    const size_t len = std::strlen(path_0);
    // A cut path could name another file.
    if (len == 0 || len >= size_t(PATH_SIZE)) { return; }
    std::memcpy(_path, path_0, len + 1);

    const std::string sys_path = sys::FileOp::conv_path_port_to_sys(_path);
    if (!sys::FileOp::is_existing(sys_path)) { return; }

    _file_ptr = sf_open(sys_path.c_str(), SFM_READ, &_info);
    if (_file_ptr == nullptr) { return; }

    const bool ok_flag = sf_error(_file_ptr) == SF_ERR_NO_ERROR &&
                         (_info.format & FORMAT_MAJOR) != FORMAT_RAW &&
                         (_info.channels == 1 || _info.channels == 2) && _info.frames >= 1 &&
                         _info.frames <= MAX_FRAMES;
    if (!ok_flag)
    {
        close_file();
        return;
    }
    _length       = long(_info.frames);
    _nbr_channels = _info.channels;
    try
    {
        _buffer.assign(size_t(BUF_FRAMES * _nbr_channels), 0.f);
    }
    catch (...)
    {
        close_file();
    }
}

void SampleLoader::close_file() noexcept
{
    if (_file_ptr != nullptr)
    {
        sf_close(_file_ptr);
        _file_ptr      = nullptr;
        _position      = 0;
        _file_position = 0;
        _length        = -1;
        std::vector<float>().swap(_buffer);
    }
}

int SampleLoader::restart(long pos)
{
    if (_file_ptr == nullptr) { return ERR_NO_FILE; }
    _position      = pos;
    _file_position = ((pos % _length) + _length) % _length;
    if (sf_seek(_file_ptr, _file_position, SEEK_SET) != _file_position) { return ERR_SEEK; }
    return 0;
}

int SampleLoader::get_block(float dst_ptr[], long nbr_spl)
{
    if (_buffer.empty() || _file_ptr == nullptr || _length < 0 || _nbr_channels == 0)
    {
        return ERR_NOT_READY;
    }
    return load_data(dst_ptr, nbr_spl);
}

int SampleLoader::load_data(float dst_ptr[], long nbr_spl)
{
    const int chn = std::clamp(_chn, 0, _nbr_channels - 1);
    int       ret = 0;
    while (ret == 0 && nbr_spl > 0)
    {
        const long m = std::min({_length - _file_position, BUF_FRAMES, nbr_spl});
        if (sf_readf_float(_file_ptr, _buffer.data(), m) < m) { return ERR_SHORT_READ; }
        for (long i = 0; i < m; ++i) { dst_ptr[i] = _buffer[size_t(i * _nbr_channels + chn)]; }
        dst_ptr += m;
        _file_position += m;
        _position += m;
        nbr_spl -= m;
        if (_file_position >= _length)
        {
            _file_position = 0;
            if (sf_seek(_file_ptr, 0, SEEK_SET) != 0) { ret = ERR_SEEK; }
        }
    }
    return ret;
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
    const long nb = std::min(nbr_spl, long(_buffer.size()) / _nbr_channels);
    for (long i = 0; i < nb; ++i) { dst_ptr[i] = _buffer[size_t(i * _nbr_channels + chn)]; }
}
