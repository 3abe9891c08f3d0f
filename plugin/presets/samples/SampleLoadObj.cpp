/*
 * Loads one sample file into mip tables, trying other paths while none opens, and measures its
 * level. An attempt uses a fresh SampleLoader, which holds the decoded channel, and a mip mapper,
 * which reads from it to fill _sample_data. When a path does not open, the tweaker is asked for
 * another candidate. A build that returns 0 is measured before the state becomes AVAILABLE; other
 * endings give FAILED, with the code kept in _load_result.
 */
#include "presets/samples/SampleLoadObj.h"

#include "dsp/osc/SampleMipMapper.h"
#include "dsp/osc/SplLoadObjInfo.h"
#include "presets/samples/SampleLoader.h"
#include "presets/samples/SplPathTweakerInterface.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <typeinfo>

SampleLoadObj::SampleLoadObj(const dsp::SplLoadObjInfo& info, SplPathTweakerInterface& tweaker)
    : _tweaker(tweaker), _key(info.get_key()), _pathname(info.get_pathname()),
      _chn(info.get_chn_info())
{
}

void SampleLoadObj::do_change_loading_info(const basic::BkgLoadObjInfoInterface& info)
{
    // The cast to a reference throws on a wrong type before either member changes, so a failed
    // call leaves the old path and channel.
    const auto& spl_info = dynamic_cast<const dsp::SplLoadObjInfo&>(info);
    _pathname            = spl_info.get_pathname();
    _chn                 = spl_info.get_chn_info();
}

// One attempt at the current path; opened_flag tells whether the file was accepted.
int SampleLoadObj::try_load_file(bool& opened_flag)
{
    const auto loader = std::make_unique<SampleLoader>();
    loader->set_info(_pathname.c_str(), _chn);
    opened_flag = loader->is_opened_correctly();
    if (!opened_flag) { return -1; }
    ++_nbr_reads;
    if (loader->get_read_result() != 0) { return loader->get_read_result(); }

    // Sized from the frames read, never from the header.
    _sample_freq = float(loader->get_info().samplerate);
    _sample_data.init(loader->get_length());
    const auto mapper = std::make_unique<dsp::SampleMipMapper<dsp::SampleDataMip>>();
    mapper->make_filter();
    return mapper->build_mipmaps(use_sample_data(), *loader);
}

void SampleLoadObj::do_load()
{
    _state      = LOADING;
    int attempt = 0;
    int ret     = -1;
    _nbr_reads  = 0;
    try
    {
        for (;;)
        {
            bool opened_flag = false;
            ret              = try_load_file(opened_flag);
            if (opened_flag)
            {
                // A file that opens but cannot be read fails at once: the whole file was read,
                // and reading it again would only cost the same time.
                if (ret == 0)
                {
                    measure_rms();
                    _state = AVAILABLE;
                }
                break;
            }
            else
            {
                // The tweaker gets _pathname itself and the attempt number, counted from 0. When
                // it gives up, ret is still the -1 of the path that did not open.
                if (!_tweaker.tweak_path(_pathname, attempt)) { break; }
                ++attempt;
            }
        }
    }
    catch (...)
    {
        // Out of memory or a failing filter set-up: the object fails like an unreadable file.
        if (ret == 0) { ret = -1; }
    }
    // Still LOADING here means that no path opened, reading or building gave an error, or an
    // exception ended the loop.
    if (_state != AVAILABLE) { _state = FAILED; }
    _load_result = ret;
}

void SampleLoadObj::measure_rms() noexcept
{
    const dsp::SampleDataMip& data = _sample_data.data();
    const short* const        tab  = data.use_table(0);
    const long                len  = data.get_len(0);
    _rms                           = 0.f;
    _env                           = 0.f;
    if (tab == nullptr || len <= 0) { return; }
    double sum  = 0;
    double sum2 = 0;
    for (long i = 0; i < len; ++i)
    {
        const double v = tab[i];
        sum += v;
        sum2 += v * v;
    }
    const double mean = sum / double(len);
    // Rounding can bring the variance of a near constant signal just under 0, which sqrt would
    // turn into a NaN. Samples alternating between 16384 and -16384 have mean 0 and give 0.5.
    _rms              = float(std::sqrt(std::max(sum2 / double(len) - mean * mean, 0.0)) / 32768);
    double peak_sum   = 0;
    long   nbr_blocks = 0;
    // The last block may be short but weighs as much as a full one: 5000 frames make blocks of
    // 2048, 2048 and 904, and the sum is divided by 3.
    for (long pos = 0; pos < len; pos += ENV_BLOCK)
    {
        const long end  = std::min(pos + ENV_BLOCK, len);
        double     peak = 0;
        for (long i = pos; i < end; ++i) { peak = std::max(peak, std::fabs(tab[i] - mean)); }
        peak_sum += peak;
        ++nbr_blocks;
    }
    _env = float(peak_sum / double(nbr_blocks) / 32768);
}
