#include "engine/fx/BandFilterUnit.h"

#include "basic/SharedPtr.h"
#include "basic/fnc.h"
#include "engine/fx/BandsLinkStage.h"
#include "engine/fx/BandsPathStage.h"
#include "engine/voice/param/ZdmParamDspInterface.h"
#include "mppi/core/iface/PluginInternal.h"
#include "zd_lib/param/ParamVoiceFilt.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace
{

// All exponent bits set: Inf or NaN. Integer tests only, so the loop vectorises.
bool has_non_finite(const float x[], long nbr_spl) noexcept
{
    uint32_t found = 0;
    for (long i = 0; i < nbr_spl; ++i)
    {
        found |= uint32_t((std::bit_cast<uint32_t>(x[i]) & 0x7F800000u) == 0x7F800000u);
    }
    return found != 0;
}

}  // namespace

int BandFilterUnit::init(mppi::PluginInternal& plugin, AudioBus& bus, BandsLinkStage& link,
                         BandsPathStage& path, mppi::ModChannel& mod_chn, int band)
{
    using ParamSptr = basic::SharedPtr<mppi::NormalizedParamInterface>;

    _band          = band;
    _bus_ptr       = &bus;
    _link_ptr      = &link;
    _path_ptr      = &path;
    _time_unit_ptr = &plugin.get_time_unit();

    mppi::FreqUnit* freq_unit_ptr = nullptr;
    if (auto* dsp_ptr = dynamic_cast<ZdmParamDspInterface*>(&plugin))
    {
        freq_unit_ptr = dsp_ptr->get_freq_unit();
    }
    if (freq_unit_ptr == nullptr) { freq_unit_ptr = &_own_freq_unit; }

    auto*     cutoff_ptr = new zd_lib::ParamVoiceFiltCutoff;
    ParamSptr cutoff_sptr(cutoff_ptr);
    auto*     fat_ptr = new zd_lib::ParamVoiceFiltFatness;
    ParamSptr fat_sptr(fat_ptr);
    auto*     reso_ptr = new zd_lib::ParamVoiceFiltReso;
    ParamSptr reso_sptr(reso_ptr);
    auto*     type_ptr = new zd_lib::ParamVoiceFiltType;
    ParamSptr type_sptr(type_ptr);
    cutoff_ptr->init(DEF_CUTOFF, 5, band, *freq_unit_ptr);
    fat_ptr->init(DEF_FATNESS, 5, band);
    reso_ptr->init(DEF_RESO, 5, band);
    type_ptr->mppi::ParamNumbered::init(DEF_TYPE, 5, band);

    _type_index = plugin.get_next_param_id();
    plugin.register_param(type_sptr);
    _type_ptr = type_ptr;

    // Each registers itself for tempo changes too, its value first.
    _tied_index_arr[0] = plugin.get_next_param_id();
    _cutoff.init(cutoff_sptr, plugin, 100, mod_chn);
    _tied_index_arr[1] = plugin.get_next_param_id();
    _fatness.init(fat_sptr, plugin, 100, mod_chn);
    _tied_index_arr[2] = plugin.get_next_param_id();
    _reso.init(reso_sptr, plugin, 100, mod_chn);

    _cutoff.set_notified(&_link_flag);
    _fatness.set_notified(&_link_flag);
    _reso.set_notified(&_link_flag);
    _type_ptr->set_notified(&_link_flag);

    _cutoff.set_inertia_time(INERTIA);
    _fatness.set_inertia_time(INERTIA);
    _reso.set_inertia_time(INERTIA);
    _block_offset = 0;
    return 0;
}

void BandFilterUnit::set_sample_freq(float fs)
{
    _cutoff.set_sample_freq(fs);
    _reso.set_sample_freq(fs);
    _fatness.set_sample_freq(fs);
    _sample_freq = fs;
    _filter.set_sample_freq(fs);
}

void BandFilterUnit::set_default_state()
{
    _block_offset = 0;
    _cutoff.set_default_state(DEF_CUTOFF);
    _fatness.set_default_state(DEF_FATNESS);
    _reso.set_default_state(DEF_RESO);
    _type_ptr->set_val_nat(DEF_TYPE);  // notifies: the next update requests the type
    _filter.clear_buffers();
    _cutoff.clear_buffers();
    _fatness.clear_buffers();
    _reso.clear_buffers();
}

void BandFilterUnit::update_time()
{
    _cutoff.update_time();
    _fatness.update_time();
    _reso.update_time();
    update_params(true);
}

void BandFilterUnit::tick(long nbr_spl) noexcept
{
    _block_offset = 0;
    _cutoff.tick(nbr_spl);
    _fatness.tick(nbr_spl);
    _reso.tick(nbr_spl);
    if (!_switch_hold) { update_params(false); }
    // The first tick after a reset has the settings the reset landed on.
    if (_settle_flag)
    {
        _settle_flag = false;
        _filter.settle_type();
    }
}

// A new type is heard at once rather than cross-faded from the program before's, which would
// filter the first notes through both.
void BandFilterUnit::land() noexcept
{
    update_params(true);
    _filter.settle_type();
}

void BandFilterUnit::update_params(bool force_flag) noexcept
{
    if (!force_flag && !_link_flag()) { return; }
    _link_flag.reset();

    const zd_lib::FilterType type = basic::round_int(_type_ptr->get_val_nat());
    // A new type lands on its settings at once: a glide from the old type's would run the new
    // filter on settings meant for another (a resonance that one type takes gently, another
    // with a steep peak).
    if (type != _type_last)
    {
        _type_last = type;
        _cutoff.land();
        _fatness.land();
        _reso.land();
    }
    if (_link_ptr != nullptr && _link_ptr->get_freq_link_flag())
    {
        _filter.set_freq(_link_ptr->get_link_freq(_band));
        if (_band == 0) { notify_listener(); }
    }
    else { _filter.set_freq(get_cur_freq_val()); }
    _filter.set_type(type);
    _filter.set_reso(float(_reso.get_mod_val()));
    _filter.set_fatness(float(_fatness.get_mod_val()));
    _filter.update_filter();
}

void BandFilterUnit::process_block(long nbr_spl) noexcept
{
    const int out     = _path_ptr->use_band_connection(_band)._out;
    float*    buf_ptr = (*_bus_ptr)[size_t(out)].data() + _block_offset;
    _filter.process_block(buf_ptr, buf_ptr, nbr_spl);
    // A single Inf or NaN would stay in the filter's memory until the next reset.
    if (has_non_finite(buf_ptr, nbr_spl))
    {
        _filter.clear_buffers();
        std::fill(buf_ptr, buf_ptr + nbr_spl, 0.f);
    }
    _block_offset += int(nbr_spl);
}

void BandFilterUnit::clear_buffers() noexcept
{
    _block_offset = 0;
    _settle_flag  = true;
    _filter.clear_buffers();
    _cutoff.clear_buffers();
    _fatness.clear_buffers();
    _reso.clear_buffers();
}
