#include "engine/interim/ZdmMalvAlgoMgr.h"

#include "basic/fnc.h"
#include "mppi/malv/MalvLedMgrDspInterface.h"
#include "mppi/param/ParamMutatorAmp.h"
#include "mppi/param/ParamMutatorDefault.h"
#include "mppi/param/ParamMutatorTime.h"
#include "mppi/units/TimeUnit.h"

const char* const ZdmMalvAlgoMgr::_mode_name_arr[NBR_MODES] = {
    "Morphing",           "Morphing Back&Forth",  "LFO Modifier MW",
    "LFO Modifier Notes", "Multi-parameter Ctrl", "Mutate",
    "Part mutation"};

ZdmMalvAlgoMgr::ZdmMalvAlgoMgr()
{
    using Beats       = mppi::TimeUnit;
    using MutatorSptr = ZdmParamDspInterface::MutatorSptr;
    // Full parameters take these while they register, before init.
    _shared._lfo_per   = MutatorSptr(new mppi::ParamMutatorLfoPer<Beats::BasicUnitType_BEATS>);
    _shared._lfo_amp   = MutatorSptr(new mppi::ParamMutatorLfoAmp);
    _shared._adsr_amp  = MutatorSptr(new mppi::ParamMutatorAdsrAmp);
    _shared._adsr_time = MutatorSptr(new mppi::ParamMutatorAdsrTime<Beats::BasicUnitType_BEATS>);
}

int ZdmMalvAlgoMgr::init(mppi::DspInterface& dsp, mppi::PMorpherCmdInterface& morph_cmd,
                         mppi::BankManager& bank, mppi::MalvLedMgrDspInterface& led_mgr)
{
    _led_ptr = &led_mgr;
    _toolkit.init(dsp, bank, morph_cmd, led_mgr);
    init_mutator();
    for (InertAlgo& algo : _algo_arr)
    {
        algo.set_toolkit(_toolkit);
        algo.init();
    }
    _mode = 1;
    change_algo(_algo_arr[1], nullptr);
    return 0;
}

void ZdmMalvAlgoMgr::restore()
{
    for (InertAlgo& algo : _algo_arr) { algo.restore(); }
    _toolkit.restore();
    _led_ptr = nullptr;
    _mode    = -1;
}

void ZdmMalvAlgoMgr::init_mutator()
{
    // Only the entries no full parameter has taken get the default rule.
    const ZdmParamDspInterface::MutatorSptr def(new mppi::ParamMutatorDefault);
    for (int i = 0; i < ZdmParamDspInterface::NBR_PARAM; ++i)
    {
        if (_mut_list.get_mutator_ptr(i) == nullptr) { _mut_list.set_mutator(i, def); }
    }
}

void ZdmMalvAlgoMgr::do_set_mode(int mode)
{
    if (mode == _mode) { return; }
    _mode = mode;
    if (mode < 0 || mode >= NBR_MODES) { return; }
    change_algo(_algo_arr[size_t(mode)], _led_ptr);
}

int ZdmMalvAlgoMgr::do_get_mode_name(int mode, char* txt_0, int max_len) const
{
    const char* name_0 = (mode >= 0 && mode < NBR_MODES) ? _mode_name_arr[mode] : "";
    basic::strncpy_0(txt_0, name_0, max_len);
    return 0;
}

void ZdmMalvAlgoMgr::do_set_sample_freq(float sample_freq)
{
    for (InertAlgo& algo : _algo_arr) { algo.set_sample_freq(sample_freq); }
}

void ZdmMalvAlgoMgr::do_set_sensitivity(float sensitivity)
{
    MalvAlgoMgrMixin::do_set_sensitivity(sensitivity);
    _algo_arr[0].set_sensibility(sensitivity);
    _algo_arr[1].set_sensibility(sensitivity);
}

void ZdmMalvAlgoMgr::do_set_max_morph_time(float sec)
{
    MalvAlgoMgrMixin::do_set_max_morph_time(sec);
    for (InertAlgo& algo : _algo_arr) { algo.set_max_morph_time(sec); }
}
