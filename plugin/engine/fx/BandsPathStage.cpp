/*
 * Keeps a routing table with one row of buses per band and rebuilds it when a serial flag changes.
 * The three parameters share one change flag; update_params polls it, caches the three states and
 * has update_cnx pick one of eight fixed layouts. Each layout passes the rows of bands 1 to 3 to
 * fill, which adds the constant parts. Readers get references into the table, so its contents
 * change under them at the next rebuild.
 */
#include "engine/fx/BandsPathStage.h"

#include "basic/SharedPtr.h"
#include "engine/AudioBus.h"
#include "engine/fx/SwitchParamMaker.h"
#include "mppi/core/iface/PluginInternal.h"
#include "zd_lib/param/ParamFxGlobal.h"

namespace
{

constexpr int32_t NONE = -1;
// Two work buses are enough for every layout: a band writes over a bus only once no later band
// needs its old content.
constexpr int32_t W0   = AudioBusIdx_BAND_WORK_0;
constexpr int32_t W1   = AudioBusIdx_BAND_WORK_1;

// Exactly 1: a value that only rounds to on does not count.
bool is_on(const mppi::NormalizedParamInterface& param) { return param.get_val_nat() == 1.0; }

}  // namespace

BandsPathStage::BandsPathStage(mppi::PluginInternal& registry) : _registry(registry) {}

int BandsPathStage::init()
{
    _global_ptr  = make_switch_param<zd_lib::ParamSerialFlagGlobal>(_registry);
    _flag_12_ptr = make_switch_param<zd_lib::ParamSerialFlag12>(_registry);
    _flag_34_ptr = make_switch_param<zd_lib::ParamSerialFlag34>(_registry);
    _global_ptr->set_notified(&_change_flag);
    _flag_12_ptr->set_notified(&_change_flag);
    _flag_34_ptr->set_notified(&_change_flag);
    // Replaces the zeroed table with the parallel layout. A zero entry would name bus 0, not
    // "none".
    update_cnx();
    return 0;
}

void BandsPathStage::set_default_state()
{
    // Only the parameters change here; the cached states and the table follow in update_params.
    _global_ptr->set_val_nat(0);
    _flag_12_ptr->set_val_nat(0);
    _flag_34_ptr->set_val_nat(0);
}

void BandsPathStage::update_params(bool force_flag)
{
    if (!_change_flag() && !force_flag) { return; }
    // Reset before reading, so a write landing now is applied next time.
    _change_flag.reset();
    _global_flag    = is_on(*_global_ptr);
    _serial_12_flag = is_on(*_flag_12_ptr);
    _serial_34_flag = is_on(*_flag_34_ptr);
    update_cnx();
}

void BandsPathStage::update_cnx()
{
    // One bit per flag, in the order of the digits in the method names: global and 3-4 on, 1-2 off
    // gives 4 + 1 = 5, hence update_cnx_101.
    const int sel = (_global_flag ? 4 : 0) | (_serial_12_flag ? 2 : 0) | (_serial_34_flag ? 1 : 0);
    switch (sel)
    {
    case 0: update_cnx_000(); break;
    case 1: update_cnx_001(); break;
    case 2: update_cnx_010(); break;
    case 3: update_cnx_011(); break;
    // Here band 0 writes W0, band 1 writes W1 and is then added into W0, which now holds the sum.
    // That frees W1, so bands 2 and 3 can both use it for output while they read W0.
    case 4: update_cnx_100(); break;
    case 5: update_cnx_101(); break;
    case 6: update_cnx_110(); break;
    default: update_cnx_111(); break;
    }
}

void BandsPathStage::fill(const std::array<int32_t, 9>& band_1_to_3)
{
    _cnx_arr[0] = {AudioBusIdx_BAND_0, NONE, W0, NONE};
    for (int band = 1; band < NBR_BANDS; ++band)
    {
        // Three entries per band: band 2 starts at index 3 and takes entries 3, 4 and 5 as link
        // input, output and add-to bus.
        const auto* row        = &band_1_to_3[size_t(band - 1) * 3];
        _cnx_arr[size_t(band)] = {AudioBusIdx_BAND_0 + band, row[0], row[1], row[2]};
    }
}

// Four bands in parallel.
void BandsPathStage::update_cnx_000() { fill({NONE, W0, NONE, NONE, W0, NONE, NONE, W0, NONE}); }

// Band 2 feeds band 3.
void BandsPathStage::update_cnx_001() { fill({NONE, W0, NONE, NONE, W0, NONE, W0, W1, NONE}); }

// Band 0 feeds band 1.
void BandsPathStage::update_cnx_010() { fill({W0, W1, NONE, NONE, W0, NONE, NONE, W0, NONE}); }

// Band 0 feeds band 1, band 2 feeds band 3.
void BandsPathStage::update_cnx_011() { fill({W0, W1, NONE, NONE, W0, NONE, W0, W1, NONE}); }

// Bands 0 + 1 feed band 2 and band 3.
void BandsPathStage::update_cnx_100() { fill({NONE, W1, W0, W0, W1, NONE, W0, W1, NONE}); }

// Bands 0 + 1 feed band 2, which feeds band 3.
void BandsPathStage::update_cnx_101() { fill({NONE, W1, W0, W0, W1, NONE, W1, W0, NONE}); }

// Band 0 feeds band 1, which feeds band 2 and band 3.
void BandsPathStage::update_cnx_110() { fill({W0, W1, NONE, W1, W0, NONE, W1, W0, NONE}); }

// Chain 0, 1, 2, 3.
void BandsPathStage::update_cnx_111() { fill({W0, W1, NONE, W1, W0, NONE, W0, W1, NONE}); }
