#include "engine/interim/ZdmMalvAlgoMgr.h"

#include "basic/Subset.h"
#include "basic/fnc.h"
#include "engine/malv/ParamMutatorDelayTime.h"
#include "engine/malv/ParamMutatorP2.h"
#include "engine/malv/ParamMutatorTranspCoarse.h"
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
    : _algo_arr{&_kbd, &_bf_kbd, &_lfo_mw, &_lfo_notes, &_multi, &_mutate, &_mutate_part}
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
    _mut_list.set_dsp(dsp);
    _toolkit.init(dsp, bank, morph_cmd, _mut_list, led_mgr);
    init_mutator();
    for (mppi::MalvAlgoBase* algo_ptr : _algo_arr) { algo_ptr->set_toolkit(_toolkit); }
    _mutate.set_consistency(_consistency);
    _mutate_part.set_consistency(_consistency);
    _mutate_part.set_zone_selector(_zones);
    if (_multi.use_group(0).empty()) { _multi.add_product_groups(); }  // once, init may run again
    for (mppi::MalvAlgoBase* algo_ptr : _algo_arr) { algo_ptr->init(); }
    _mode = 1;
    change_algo(*_algo_arr[1], nullptr);
    return 0;
}

void ZdmMalvAlgoMgr::restore()
{
    for (mppi::MalvAlgoBase* algo_ptr : _algo_arr) { algo_ptr->restore(); }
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
    // Stepped parameters: one shared rule per kind, so they run one random sequence.
    using MutatorSptr = ZdmParamDspInterface::MutatorSptr;
    const MutatorSptr transp(new ParamMutatorTranspCoarse);
    const MutatorSptr delay(new ParamMutatorDelayTime<mppi::TimeUnit::BasicUnitType_BEATS>);
    const MutatorSptr link_pitch(new ParamMutatorP2Pr);
    const MutatorSptr link_speed(new ParamMutatorP2Spsl);
    for (const int i : {1, 29, 117, 145, 291}) { _mut_list.set_mutator(i, transp); }
    for (const int i : {652, 793, 934, 1075}) { _mut_list.set_mutator(i, delay); }
    for (const int i : {85, 201}) { _mut_list.set_mutator(i, link_pitch); }
    for (const int i : {99, 215}) { _mut_list.set_mutator(i, link_speed); }
}

void ZdmMalvAlgoMgr::Zones::do_get_zone(int zone, basic::Subset& param_set) const
{
    param_set.deactivate_all();
    switch (zone)
    {
    case 0: param_set.activate_range(1, 232); break;
    case 1: param_set.activate_range(262, 57); break;
    case 2: param_set.activate_range(319, 43); break;
    case 3:
        param_set.activate_range(233, 29);
        param_set.activate_range(390, 14);
        break;
    case 4:
        param_set.activate_range(362, 28);
        param_set.activate_range(406, 224);
        break;
    case 5:
    case 6:
    case 7:
    case 8: param_set.activate_range(652 + 141 * (zone - 5), 141); break;
    default: break;
    }
}

void ZdmMalvAlgoMgr::do_set_mode(int mode)
{
    if (mode == _mode) { return; }
    _mode = mode;
    if (mode < 0 || mode >= NBR_MODES) { return; }
    change_algo(*_algo_arr[size_t(mode)], _led_ptr);
}

int ZdmMalvAlgoMgr::do_get_mode_name(int mode, char* txt_0, int max_len) const
{
    const char* name_0 = (mode >= 0 && mode < NBR_MODES) ? _mode_name_arr[mode] : "";
    basic::strncpy_0(txt_0, name_0, max_len);
    return 0;
}

void ZdmMalvAlgoMgr::do_set_sample_freq(float sample_freq)
{
    for (mppi::MalvAlgoBase* algo_ptr : _algo_arr) { algo_ptr->set_sample_freq(sample_freq); }
}

void ZdmMalvAlgoMgr::do_set_sensitivity(float sensitivity)
{
    MalvAlgoMgrMixin::do_set_sensitivity(sensitivity);
    _algo_arr[0]->set_sensibility(sensitivity);
    _algo_arr[1]->set_sensibility(sensitivity);
}

void ZdmMalvAlgoMgr::do_set_max_morph_time(float sec)
{
    MalvAlgoMgrMixin::do_set_max_morph_time(sec);
    for (mppi::MalvAlgoBase* algo_ptr : _algo_arr) { algo_ptr->set_max_morph_time(sec); }
}
