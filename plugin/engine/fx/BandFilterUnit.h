#pragma once

#include "engine/AudioBus.h"
#include "engine/voice/param/FullZdmParam.h"
#include "mppi/core/iface/NotificationFlag.h"
#include "mppi/core/iface/NotifierInterface.h"
#include "mppi/units/FreqUnit.h"
#include "zd_lib/filter/DualFilterModule.h"
#include "zd_lib/filter/FilterModule.h"

#include <array>

namespace mppi
{
class ModChannel;
class PluginInternal;
class TimeUnit;
}  // namespace mppi
namespace zd_lib
{
class ParamVoiceFiltType;
}
class BandsLinkStage;
class BandsPathStage;

// Second unit of an effect band: filters the band's output bus in place with a dual filter
// module, which cross-fades when the type changes. Owns the band's cutoff, resonance, fatness
// and type. With frequency linking on, the cutoff comes from the first band's by the link
// rule, and the first band tells the link stage whenever it recomputes, so the other bands
// follow within the same sub-block.
//
// Threads: construction, init and set_sample_freq on the main thread while nothing renders; the
// rest on the audio thread. Parameter writers only raise the link flag.
class BandFilterUnit : public mppi::NotifierInterface
{
public:
    using CutoffParam = FullZdmParam<ParModMulExp<100, 12>>;
    using Param       = FullZdmParam<ParModAdditive<1, 1>>;
    using Filter      = zd_lib::DualFilterModule<zd_lib::FilterModule>;

    static constexpr double DEF_CUTOFF  = 20480;  // Hz
    static constexpr double DEF_RESO    = 0.25;
    static constexpr double DEF_FATNESS = 0.5;
    static constexpr double DEF_TYPE    = 4;
    static constexpr float  INERTIA     = 0.05f;  // s

    BandFilterUnit() noexcept                        = default;
    ~BandFilterUnit() override                       = default;
    BandFilterUnit(const BandFilterUnit&)            = delete;
    BandFilterUnit& operator=(const BandFilterUnit&) = delete;

    // Registers the type, then cutoff, fatness and resonance (14 host indices each). Returns 0.
    int  init(mppi::PluginInternal& plugin, AudioBus& bus, BandsLinkStage& link,
              BandsPathStage& path, mppi::ModChannel& mod_chn, int band);
    void set_sample_freq(float fs);
    void set_default_state();
    void update_time();
    void restore() {}

    void tick(long nbr_spl) noexcept;  // [audio]
    void update_params(bool force_flag) noexcept;
    // While on, the filter keeps its type and settings: a new type would cross-fade from a
    // filter given the new settings, which rings. [audio]
    void set_switch_hold(bool hold_flag) noexcept { _switch_hold = hold_flag; }
    void process_block(long nbr_spl) noexcept;  // [audio]
    void clear_buffers() noexcept;
    void land() noexcept;  // [audio]

    // The band's own cutoff in Hz, without linking.
    float get_cur_freq_val() const noexcept { return float(_cutoff.get_mod_val()); }
    mppi::NotificationFlag& use_freq_link_notification() noexcept { return _link_flag; }

    CutoffParam&                use_cutoff() noexcept { return _cutoff; }
    Param&                      use_reso() noexcept { return _reso; }
    Param&                      use_fatness() noexcept { return _fatness; }
    zd_lib::ParamVoiceFiltType* use_type() const noexcept { return _type_ptr; }
    const Filter&               use_filter() const noexcept { return _filter; }
    int                         get_block_offset() const noexcept { return _block_offset; }
    // Host indices of the type and of the values that depend on it: cutoff, fatness, resonance.
    int                       get_type_index() const noexcept { return _type_index; }
    const std::array<int, 3>& use_tied_indices() const noexcept { return _tied_index_arr; }

private:
    mppi::TimeUnit*             _time_unit_ptr = nullptr;
    int                         _band          = -1;
    CutoffParam                 _cutoff;
    Param                       _reso;
    Param                       _fatness;
    zd_lib::ParamVoiceFiltType* _type_ptr = nullptr;  // the registry owns it
    mppi::NotificationFlag      _link_flag;
    AudioBus*                   _bus_ptr  = nullptr;
    BandsLinkStage*             _link_ptr = nullptr;
    BandsPathStage*             _path_ptr = nullptr;
    Filter                      _filter;
    float                       _sample_freq  = 0.f;
    int                         _block_offset = 0;
    bool                        _settle_flag  = false;  // a reset waits for its first tick
    bool                        _switch_hold  = false;
    zd_lib::FilterType          _type_last    = -1;
    int                         _type_index   = -1;
    std::array<int, 3>          _tied_index_arr{-1, -1, -1};
    mppi::FreqUnit              _own_freq_unit;  // texts in Hz when the DSP object has none
};
