#pragma once

#include "mppi/core/iface/NotificationFlag.h"

#include <array>
#include <cstdint>

namespace mppi
{
class PluginInternal;
}
namespace zd_lib
{
class ParamSerialFlag12;
class ParamSerialFlag34;
class ParamSerialFlagGlobal;
}  // namespace zd_lib

// The buses one effect band works on; -1 means none.
struct BandConnection
{
    int32_t _in;       // the band's own input from the mix stage
    int32_t _link_in;  // added to the input wherever the band reads it
    int32_t _out;      // where the band's units produce its signal
    int32_t _add_to;   // the output is added into this bus at the end of the band

    bool operator==(const BandConnection&) const = default;
};

// Turns the three serial flags into the bus connections of the four bands, so that bands can
// feed later ones. Bands run in order 0 to 3, which is what lets a later band read an earlier
// band's output and reuse a work bus nobody reads any more.
//
// Audio thread only, apart from construction and init; other threads only raise the change
// flag through the parameters, and the table changes at the next update_params, so every band
// of a sub-block sees the same table.
class BandsPathStage
{
public:
    static constexpr int NBR_BANDS = 4;

    explicit BandsPathStage(mppi::PluginInternal& registry);
    virtual ~BandsPathStage()                        = default;
    BandsPathStage(const BandsPathStage&)            = delete;
    BandsPathStage& operator=(const BandsPathStage&) = delete;

    // Creates and registers the global, 1-2 and 3-4 flags, in this order. Returns 0.
    int  init();
    void restore() {}
    void set_sample_freq(float) {}
    void set_default_state();
    void update_time() {}
    void clear_buffers() {}

    // [audio] Applies changed flags (or all when force_flag).
    void update_params(bool force_flag);
    void tick(long) { update_params(false); }
    void process_block(long) {}

    // band: 0..3
    const BandConnection& use_band_connection(int band) const { return _cnx_arr[size_t(band)]; }

    // Fills the table for the current global (G), 1-2 (A) and 3-4 (B) flags; the members below
    // are named after the digits G A B.
    void update_cnx();
    void update_cnx_000();
    void update_cnx_001();
    void update_cnx_010();
    void update_cnx_011();
    void update_cnx_100();
    void update_cnx_101();
    void update_cnx_110();
    void update_cnx_111();

private:
    // (link input, output, add-to) of bands 1 to 3; band 0 never changes.
    void fill(const std::array<int32_t, 9>& band_1_to_3);

    mppi::PluginInternal&                 _registry;
    zd_lib::ParamSerialFlagGlobal*        _global_ptr  = nullptr;  // the registry owns the flags
    zd_lib::ParamSerialFlag12*            _flag_12_ptr = nullptr;
    zd_lib::ParamSerialFlag34*            _flag_34_ptr = nullptr;
    mppi::NotificationFlag                _change_flag;
    bool                                  _global_flag    = false;
    bool                                  _serial_12_flag = false;
    bool                                  _serial_34_flag = false;
    std::array<BandConnection, NBR_BANDS> _cnx_arr{};
};
