#include "engine/fx/BandStage.h"

#include "engine/fx/BandsPathStage.h"

#include <algorithm>

int BandStage::init(mppi::PluginInternal& plugin, AudioBus& bus, BandsLinkStage& link,
                    BandsPathStage& path, mppi::ModChannel& mod_chn, int band)
{
    // The order fixes the band's host parameter numbers.
    int       ret        = _tap_delay.init(plugin, bus, link, path, mod_chn, band);
    const int ret_filter = _filter.init(plugin, bus, link, path, mod_chn, band);
    const int ret_disto  = _disto.init(plugin, bus, path, mod_chn, band);
    const int ret_dw     = _dry_wet.init(plugin, bus, path, mod_chn, band);
    const int ret_st     = _stereo_level.init(plugin, bus, path, mod_chn, band);
    const int ret_final  = _final.init(bus, path, band);
    for (int r : {ret_filter, ret_disto, ret_dw, ret_st, ret_final})
    {
        if (ret == 0) { ret = r; }
    }
    _path_ptr = &path;
    _bus_ptr  = &bus;
    _band     = band;
    return ret;
}

void BandStage::set_sample_freq(float fs)
{
    _tap_delay.set_sample_freq(fs);
    _filter.set_sample_freq(fs);
    _disto.set_sample_freq(fs);
    _dry_wet.set_sample_freq(fs);
    _stereo_level.set_sample_freq(fs);
}

void BandStage::clear_buffers()
{
    _tap_delay.clear_buffers();
    _filter.clear_buffers();
    _disto.clear_buffers();
    _dry_wet.clear_buffers();
    _stereo_level.clear_buffers();
    _final.clear_buffers();
}

// The settings of a program put in place, at once: the delay memory keeps what it holds, and so
// does the filter unless its type changes.
void BandStage::land() noexcept
{
    _tap_delay.land();
    _filter.land();
    _dry_wet.land();
    _stereo_level.land();
}

void BandStage::set_default_state()
{
    _tap_delay.set_default_state();
    _filter.set_default_state();
    _disto.set_default_state();
    _dry_wet.set_default_state();
    _stereo_level.set_default_state();
}

void BandStage::update_time()
{
    _tap_delay.update_time();
    _filter.update_time();
    _disto.update_time();
    _dry_wet.update_time();
    _stereo_level.update_time();
}

void BandStage::tick(long nbr_spl) noexcept
{
    _tap_delay.tick(nbr_spl);
    _filter.tick(nbr_spl);
    _disto.tick(nbr_spl);
    _dry_wet.tick(nbr_spl);
    _stereo_level.tick(nbr_spl);
    _final.tick(nbr_spl);
}

void BandStage::process_block_stereo(long nbr_spl) noexcept { process_block<true>(nbr_spl); }

void BandStage::process_block_mono(long nbr_spl) noexcept { process_block<false>(nbr_spl); }

template <bool STEREO> void BandStage::process_block(long nbr_spl) noexcept
{
    // Decided on what the dry/wet unit's previous block left: it takes a new wet value only
    // while it mixes.
    if (_dry_wet.need_band_processing())
    {
        _tap_delay.process_block(nbr_spl);
        _filter.process_block(nbr_spl);
        _disto.process_block(nbr_spl);
    }
    else
    {
        _tap_delay.process_input_only(nbr_spl);
        // The output bus is a work bus other bands use too: what it holds now is not this
        // band's. Should the dry/wet unit start its ramp in this block, the wet part fades in
        // from silence rather than from another band's signal.
        const int out     = _path_ptr->use_band_connection(_band)._out;
        float*    out_ptr = (*_bus_ptr)[size_t(out)].data() + _dry_wet.get_block_offset();
        std::fill(out_ptr, out_ptr + nbr_spl, 0.f);
    }
    _dry_wet.process_block(nbr_spl);
    if constexpr (STEREO) { _stereo_level.process_block_stereo(nbr_spl); }
    else { _stereo_level.process_block_mono(nbr_spl); }
    _final.process_block(nbr_spl);
}
