#pragma once

#include "editor/GuiPart.h"

#include "mppi/hp/HPGuiMgrInterface.h"
#include "mppi/hp/HPMetaControl.h"

namespace mppi
{
class HPMainMgrInterface;
}

// The editor's side of the hidden parameters: one meta-control per hidden parameter, through
// which the parts bind their controls, and the DSP side's parameters themselves. The DSP side's
// main manager calls set_param after every change made on the editor's thread. Editor thread
// only.
class ZdmHPGuiMgr : public mppi::HPGuiMgrInterface, public GuiPart
{
public:
    // Links the DSP part's main manager and sizes the list; 0. std::bad_cast when the editor's
    // DSP part is not the product's.
    int init(ZDMalvarinGui& gui);

    // A connected entry's control shows the value (automatic change, flag 0); an unconnected
    // one drops it.
    void set_param(int index, float val) override;
    int  get_nbr_param() const override;
    // The main manager's parameter; index below get_nbr_param(), after init.
    mppi::NormalizedParamInterface&       use_param_ref(int index) override;
    const mppi::NormalizedParamInterface& use_param_ref(int index) const override;

    mppi::HPMetaControlList& use_hp_mcl() noexcept { return _mcl; }

private:
    mppi::HPMainMgrInterface* _main_mgr_ptr = nullptr;  // not owned
    mppi::HPMetaControlList   _mcl;
};
