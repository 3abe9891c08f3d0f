#include "mppi/mpc/MPCDspPart.h"

#include "mppi/mod/MidiModParam.h"

#include <algorithm>

namespace mppi
{

// The hidden parameters' part is a virtual base: the most derived class has built it before
// this part's members, so the manager may keep references into it.
MPCDspPart::MPCDspPart(int nbr_param, int hidden_index)
    : _mpc_src_cont(),
      _mpc_mgr(nbr_param, hidden_index, static_cast<HPDspPart&>(*this).use_hp_dsp_mgr(),
               static_cast<HPDspPart&>(*this).use_hp_dsp_cmd(), _mpc_src_cont)
{
}

// The modulated parameters outlive this part (the registry is a base): unhook their
// destinations from the channels before those go.
MPCDspPart::~MPCDspPart() { _mpc_src_cont.restore(); }

int MPCDspPart::init_mpc(const MPCPresetConf& conf)
{
    _mpc_src_cont.init();
    _mpc_mgr.init(conf);

    // A registry longer than the table would shift every hidden index after it.
    const int nbr_reg = std::min(get_next_param_id(), _mpc_mgr.get_nbr_params());
    for (int i = 0; i < nbr_reg; ++i)
    {
        MidiModParam* param_ptr = get_midi_mod_param(i);
        if (param_ptr != nullptr) { _mpc_mgr.register_midi_param(*param_ptr, i); }
        else { _mpc_mgr.register_non_midi_param(); }
    }

    int nbr_midi = 0;
    for (int i = 0; i < get_next_param_id(); ++i)
    {
        nbr_midi += (get_midi_mod_param(i) != nullptr) ? 1 : 0;
    }
    _mpc_src_cont.reserve_nbr_dest(nbr_midi);

    return 0;
}

void MPCDspPart::restore_mpc()
{
    _mpc_mgr.restore();
    _mpc_src_cont.restore();
}

void MPCDspPart::notify_poly_mode_mpc(bool poly_flag) { _mpc_src_cont.set_poly_mode(poly_flag); }

MidiReceiverSyncInterface& MPCDspPart::use_midi_receiver_mpc() noexcept { return _mpc_src_cont; }

MPCMgrInterface& MPCDspPart::use_mpc_mgr() noexcept { return _mpc_mgr; }

const MPCMgrInterface& MPCDspPart::use_mpc_mgr() const noexcept { return _mpc_mgr; }

}  // namespace mppi
