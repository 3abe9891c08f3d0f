#pragma once

#include "basic/DynArray.h"
#include "basic/SharedPtr.h"
#include "mppi/mpc/MPCMgrInterface.h"
#include "mppi/mpc/MPCPresetMgr.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace mppi
{

class HPDspCmdInterface;
class HPDspMgrInterface;
class MPCParamLayerInterface;
class MPCPresetConf;
class MidiModParam;
class NormalizedParamInterface;
class ModChannelContainerInterface;

// The MPC assignments addressed by parameter index. Hidden index H holds the preset number and
// parameter i owns H + 1 + 3i (source), H + 2 + 3i (sensitivity) and H + 3 + 3i (curve), as
// placeholders when it takes no MIDI modulation. Assignments are read from the layers and written
// only through the hidden-parameter command path, on one thread at a time. Channel moves that the
// writes cause are carried out by apply_pending_connections() on the audio thread.
//
// Indices outside 0..P-1 or without a layer are ignored by the setters and read as
// "not connected" (-1, sensitivity 0, curve 0); values are clamped to their ranges.
class MPCMgr : public virtual MPCMgrInterface
{
public:
    static constexpr int    NBR_SRC   = 21;
    static constexpr int    NBR_CURVE = 26;
    static constexpr double SENS_MAX  = 4.0;

    MPCMgr(int nbr_param, int hidden_index, HPDspMgrInterface& hp_mgr, HPDspCmdInterface& hp_cmd,
           ModChannelContainerInterface& chn_cont);
    ~MPCMgr() override;

    void init(const MPCPresetConf& conf);
    void register_midi_param(MidiModParam& param, int index);
    void register_non_midi_param();
    void restore();

    MPCParamLayerInterface&       use_mpc_layer(int index) { return *_layer_arr[index]; }
    const MPCParamLayerInterface& use_mpc_layer(int index) const { return *_layer_arr[index]; }
    MPCPresetMgr&                 use_preset_mgr() noexcept { return _preset_mgr; }
    const MPCPresetMgr&           use_preset_mgr() const noexcept { return _preset_mgr; }

    // Moves the destinations whose source changed since the last call. [audio] No lock, no
    // allocation as long as the channels' room was reserved for every destination.
    void apply_pending_connections();

    int    get_nbr_params() const override { return _nbr_param; }
    int    get_nbr_midi_params() const override;
    int    get_nbr_connected_params() const override;
    int    get_nbr_src() const override { return NBR_SRC; }
    int    get_nbr_curve() const override { return NBR_CURVE; }
    bool   is_param_midi(int index) const override;
    int    get_next_midi_param(int start) const override;
    int    get_next_connected_param(int start) const override;
    void   disconnect_all_params() override;
    bool   is_param_connected(int index) const override;
    int    get_param_src(int index) const override;
    void   set_param_src(int index, int src) override;
    double get_param_sens(int index) const override;
    void   set_param_sens(int index, double sens) override;
    int    get_param_curve(int index) const override;
    void   set_param_curve(int index, int curve) override;
    // Entries naming a parameter outside 0..P-1 or without MIDI modulation are skipped.
    void apply_preset(const PresetDesc& desc) override;

private:
    void write_hidden(int index, int field, double val_nat);
    int  read_src(int index) const;  // -1 when not connected or without a layer

    HPDspMgrInterface&                                        _hp_mgr;
    HPDspCmdInterface&                                        _hp_cmd;
    ModChannelContainerInterface&                             _chn_cont;
    basic::DynArray<basic::SharedPtr<MPCParamLayerInterface>> _layer_arr;
    // Each layer's source parameter, null where _layer_arr has no layer.
    std::vector<const NormalizedParamInterface*> _src_arr;
    MPCPresetMgr                                 _preset_mgr;
    int32_t                                      _nbr_param;
    int32_t                                      _hidden_index;
    int32_t                                      _hidden_first;
    std::atomic<bool>                            _change_flag{false};
};

}  // namespace mppi
