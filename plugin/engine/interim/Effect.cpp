/*
 * Registers the effect section's parameters and passes the voice sum buses to the final buses.
 * init links the units: the link stage receives the band pointers, then the bands receive the link
 * and path stages. State, sample rate and clearing calls fan out to those units, while the two
 * render methods touch only the bus.
 */
#include "engine/interim/Effect.h"

#include "engine/fx/ParamLimiterAmount.h"
#include "mppi/core/PluginInternal.h"
#include "mppi/hp/HPDspMgrInterface.h"
#include "zd_lib/param/ParamFxGlobal.h"

#include <algorithm>

namespace
{
constexpr double MASTER_VOL_DEF = 0.5;
}

Effect::Effect(mppi::PluginInternal& registry, AudioBus& bus)
    : _registry(registry), _bus(bus), _link(registry), _path(registry)
{
}

int Effect::init(mppi::ModChannel& trigger, mppi::HPDspMgrInterface& hp_mgr)
{
    // Each registration takes the next ids, so the order of master, limiter, link, path and bands
    // must stay fixed or the ids after a moved unit shift.
    auto* master = new zd_lib::ParamMasterVol;
    master->init(MASTER_VOL_DEF, 0);
    _registry.register_param(basic::SharedPtr<mppi::NormalizedParamInterface>(master));
    auto* limiter = new ParamLimiterAmount;
    limiter->init(0, 0);
    _registry.register_param(basic::SharedPtr<mppi::NormalizedParamInterface>(limiter));

    BandStage* band_ptr_arr[NBR_BANDS];
    for (int b = 0; b < NBR_BANDS; ++b) { band_ptr_arr[b] = &_band_arr[size_t(b)]; }
    int ret = _link.init(band_ptr_arr, NBR_BANDS, trigger);
    if (ret == 0) { ret = _path.init(); }
    // The first non-zero result stops the loop and is what init returns.
    for (int b = 0; b < NBR_BANDS && ret == 0; ++b)
    {
        ret = _band_arr[size_t(b)].init(_registry, _bus, _link, _path, trigger, b);
    }

    // A second object, since this one belongs to another manager; it is registered even when a
    // unit above failed.
    auto* master_2 = new zd_lib::ParamMasterVol;
    master_2->init(MASTER_VOL_DEF, 0);
    hp_mgr.register_param(basic::SharedPtr<mppi::NormalizedParamInterface>(master_2));
    return ret;
}

void Effect::set_default_state()
{
    _link.set_default_state();
    _path.set_default_state();
    for (BandStage& b : _band_arr) { b.set_default_state(); }
}

void Effect::set_sample_freq(float fs)
{
    _link.set_sample_freq(fs);
    for (BandStage& b : _band_arr) { b.set_sample_freq(fs); }
}

void Effect::clear_buffers()
{
    _link.clear_buffers();
    for (BandStage& b : _band_arr) { b.clear_buffers(); }
}

void Effect::process_block_stereo(long nbr_spl) noexcept
{
    const auto n = size_t(nbr_spl);
    std::copy_n(_bus[AudioBusIdx_SUM_L].data(), n, _bus[AudioBusIdx_FINAL_L].data());
    std::copy_n(_bus[AudioBusIdx_SUM_R].data(), n, _bus[AudioBusIdx_FINAL_R].data());
}

void Effect::process_block_mono(long nbr_spl) noexcept
{
    const float* l   = _bus[AudioBusIdx_SUM_L].data();
    const float* r   = _bus[AudioBusIdx_SUM_R].data();
    float*       out = _bus[AudioBusIdx_FINAL_L].data();
    // Taking the mean keeps two full-scale inputs within full scale: 0.8 and 0.4 give 0.6.
    for (long i = 0; i < nbr_spl; ++i) { out[i] = 0.5f * (l[i] + r[i]); }
}
