#pragma once

#include "basic/bkgload/BkgLoadObjInterface.h"
#include "dsp/osc/SampleData.h"
#include "dsp/osc/SplLoadMonoData.h"

#include <string>

namespace dsp
{
class SplLoadObjInfo;
}
class SplPathTweakerInterface;

// One sample as the background loader keeps it: what to load (key, path, channel), its state,
// and once AVAILABLE the 16-bit data at 8 mip levels with the file's own rate. Made and loaded
// on the main thread inside the loader's pass; the audio thread reads the data and the rate
// only after the loader has announced the object AVAILABLE, and nothing changes them from then
// until the object is released. It must outlive every oscillator it is installed in.
class SampleLoadObj : public basic::BkgLoadObjInterface
{
public:
    // Margins beyond the guard zones, so level buffers can be reused by slightly longer files.
    static constexpr long MARGIN_BEFORE = 1000;
    static constexpr long MARGIN_AFTER  = 1000;

    SampleLoadObj(const dsp::SplLoadObjInfo& info, SplPathTweakerInterface& tweaker);
    SampleLoadObj(const SampleLoadObj&)            = delete;
    SampleLoadObj& operator=(const SampleLoadObj&) = delete;
    ~SampleLoadObj() override                      = default;

    // Where the file was last looked for: after a successful load, where it was found.
    const char* get_pathname() const noexcept { return _pathname.c_str(); }
    int         get_chn_info() const noexcept { return _chn; }
    float       get_sample_freq() const noexcept { return _sample_freq; }
    // RMS of the loaded data about its mean, full scale 1; 0 until loaded.
    float get_rms() const noexcept { return _rms; }
    // Mean of the data's peaks about its mean over blocks of ENV_BLOCK frames, full scale 1: the
    // level an oscillator's auto-gain follows. 0 until loaded.
    float                 get_env() const noexcept { return _env; }
    static constexpr long ENV_BLOCK = 2048;
    // The result of the last load: 0, or the last error code (-1: no candidate opened).
    int get_load_result() const noexcept { return _load_result; }
    // Files opened and read during the last load: one at most, a read error is not retried.
    int get_nbr_reads() const noexcept { return _nbr_reads; }

    const dsp::SampleDataMip& use_sample_data() const noexcept { return _sample_data.data(); }
    dsp::SampleDataMip&       use_sample_data() noexcept { return _sample_data.data(); }

    void isolate_pathname() noexcept {}

protected:
    long do_get_key() const override { return _key; }
    // For a rescan of a FAILED object: path and channel from info, the key stays.
    // info must be a dsp::SplLoadObjInfo (std::bad_cast otherwise).
    void     do_change_loading_info(const basic::BkgLoadObjInfoInterface& info) override;
    State    do_get_state() const override { return _state; }
    intptr_t do_get_handle() override { return reinterpret_cast<intptr_t>(this); }
    void     do_load() override;  // [bkg]

    SplPathTweakerInterface&                 _tweaker;
    long                                     _key;
    std::string                              _pathname;  // portable form
    int                                      _chn;
    State                                    _state = MISSING;
    dsp::SplLoadMonoData<dsp::SampleDataMip> _sample_data{MARGIN_BEFORE, MARGIN_AFTER};
    float                                    _sample_freq = 0.f;  // Hz, 0 until loaded
    float                                    _rms         = 0.f;
    float                                    _env         = 0.f;
    int                                      _load_result = 0;
    int                                      _nbr_reads   = 0;

private:
    int  try_load_file(bool& opened_flag);
    void measure_rms() noexcept;
};
