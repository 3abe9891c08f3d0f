/*
 * Carries hidden parameter values between the DSP side and the editor's controls: set_param passes
 * a value on to a control, use_param_ref reaches the main manager's parameter. Both depend on what
 * init stored.
 */
#include "editor/ZdmHPGuiMgr.h"

#include "editor/ZDMalvarinGui.h"
#include "engine/ZDMalvarinDsp.h"

#include "mppi/hp/HPLayout.h"
#include "mppi/hp/HPMainMgr.h"

int ZdmHPGuiMgr::init(ZDMalvarinGui& gui)
{
    ZDMalvarinDsp& dsp = dynamic_cast<ZDMalvarinDsp&>(*gui.get_dsp());
    _main_mgr_ptr      = &dsp.use_hp_main_mgr();
    // One entry per hidden parameter, so an index means the same parameter here and in
    // use_param_ref.
    _mcl.resize((unsigned long)get_nbr_param());
    return 0;
}

void ZdmHPGuiMgr::set_param(int index, float val)
{
    mppi::HPMetaControl& entry = _mcl[index];
    if (entry.is_connected()) { entry.set_param(val, 0); }
}

int ZdmHPGuiMgr::get_nbr_param() const { return mppi::hp::NBR_HIDDEN; }

mppi::NormalizedParamInterface& ZdmHPGuiMgr::use_param_ref(int index)
{
    return _main_mgr_ptr->use_param_ref(index);
}

const mppi::NormalizedParamInterface& ZdmHPGuiMgr::use_param_ref(int index) const
{
    return _main_mgr_ptr->use_param_ref(index);
}
