#pragma once

#include "mppi/core/iface/DspInterface.h"
#include "mppi/hp/HPDspPart.h"
#include "mppi/mpc/MPCMgr.h"
#include "mppi/mpc/MPCMidiModFilterContainer.h"
#include "mppi/core/iface/PluginInternal.h"

namespace mppi
{

class MPCMgrInterface;
class MPCPresetConf;
class MidiReceiverSyncInterface;

// Mix-in of the DSP object that drives parameters from MIDI: it owns the 21 MIDI sources and the
// manager of the assignments, whose hidden parameters start at the index given to the
// constructor (the preset number, then source, sensitivity and curve of every parameter).
//
// init_mpc and restore_mpc run while the DSP object is built or torn down. Assignment writes run
// on the writer's thread; the channel moves they cause wait for update_mpc_connections(), which
// the DSP object calls at the start of every block.
class MPCDspPart : public virtual DspInterface,
                   public virtual PluginInternal,
                   public virtual HPDspPart
{
public:
    MPCDspPart(int nbr_param, int hidden_index);
    ~MPCDspPart() override;

    // Needs every host parameter and exactly hidden_index hidden parameters registered before.
    int                        init_mpc(const MPCPresetConf& conf);
    void                       restore_mpc();
    void                       notify_poly_mode_mpc(bool poly_flag);  // true: polyphonic triggering
    MidiReceiverSyncInterface& use_midi_receiver_mpc() noexcept;
    MPCMgrInterface&           use_mpc_mgr() noexcept;
    const MPCMgrInterface&     use_mpc_mgr() const noexcept;

    void update_mpc_connections() { _mpc_mgr.apply_pending_connections(); }  // [audio]

private:
    MPCMidiModFilterContainer _mpc_src_cont;
    MPCMgr                    _mpc_mgr;
};

}  // namespace mppi
