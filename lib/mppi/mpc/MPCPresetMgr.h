#pragma once

#include "basic/DynArray.h"
#include "basic/SharedPtr.h"
#include "mppi/mpc/MPCPreset.h"
#include "mppi/mpc/MPCPresetMgrInterface.h"
#include "mppi/core/iface/NotifiedInterface.h"
#include "mppi/mpc/ParamMPCPresetNbr.h"

#include <cstdint>

namespace mppi
{

class HPDspCmdInterface;
class HPDspMgrInterface;
class MPCMgrInterface;
class MPCPresetConf;

// Keeps the hidden preset-number parameter in step with the live MPC assignments, and applies
// the preset chosen through that parameter. A single flag keeps the two directions from feeding
// each other; every operation that sets it puts back what it found. Not thread-safe: all calls
// come from the one thread that writes the MPC hidden parameters. After init nothing allocates,
// so a program may be applied at the start of an audio block.
class MPCPresetMgr : public NotifiedInterface, public MPCPresetMgrInterface
{
public:
    MPCPresetMgr(int hidden_index, HPDspMgrInterface& hp_mgr, HPDspCmdInterface& hp_cmd,
                 MPCMgrInterface& mpc_mgr);

    void init(const MPCPresetConf& conf);
    void restore();

    int  get_cur_preset() const;  // preset number, -1 custom, -2 none
    void apply_preset(int nbr);

    void notify(NotifierInterface& source) override;
    void notify_preset_modification() override;

    void listen_for_modification(bool on_flag) noexcept { _suppress_flag = !on_flag; }
    bool is_listening_for_modification() const noexcept { return !_suppress_flag; }
    void set_preset_param(int nbr);
    int  get_nbr_presets() const noexcept { return int(_preset_arr.size()); }
    int  get_cur_preset_nbr() const noexcept { return _cur_preset; }

private:
    void write_preset_param(int nbr);

    int32_t                                      _cur_preset = -2;
    basic::SharedPtr<ParamMPCPresetNbr>          _param_sptr;
    HPDspMgrInterface&                           _hp_mgr;
    HPDspCmdInterface&                           _hp_cmd;
    MPCMgrInterface&                             _mpc_mgr;
    basic::DynArray<basic::SharedPtr<MPCPreset>> _preset_arr;
    basic::SharedPtr<MPCPreset>                  _custom_sptr;
    basic::SharedPtr<MPCPreset>                  _live_sptr;  // scratch of get_cur_preset
    int32_t                                      _hidden_index;
    bool                                         _suppress_flag = false;
};

}  // namespace mppi
