/*
 * Links the hidden preset-number parameter and the live assignments in both directions. A
 * parameter change reaches notify, which applies the chosen preset. An edited assignment reaches
 * notify_preset_modification, which looks for a matching set, captures the assignments as the
 * custom one if there is none, and writes the resulting number to the parameter. Both give up
 * while _suppress_flag is set or before init has created the parameter.
 */
#include "mppi/mpc/MPCPresetMgr.h"

#include "basic/fnc.h"
#include "mppi/hp/HPDspCmdInterface.h"
#include "mppi/hp/HPDspMgrInterface.h"
#include "mppi/mpc/MPCMgrInterface.h"
#include "mppi/mpc/MPCPresetConf.h"
#include "mppi/mpc/ParamMPCPresetNbr.h"

namespace mppi
{

MPCPresetMgr::MPCPresetMgr(int hidden_index, HPDspMgrInterface& hp_mgr, HPDspCmdInterface& hp_cmd,
                           MPCMgrInterface& mpc_mgr)
    : _param_sptr(nullptr), _hp_mgr(hp_mgr), _hp_cmd(hp_cmd), _mpc_mgr(mpc_mgr),
      _custom_sptr(nullptr), _live_sptr(nullptr), _hidden_index(hidden_index)
{
}

void MPCPresetMgr::init(const MPCPresetConf& conf)
{
    const int nbr_preset = conf.get_nbr_presets();
    const int nbr_param  = _mpc_mgr.get_nbr_params();

    _preset_arr.resize(static_cast<unsigned long>(nbr_preset));
    for (int k = 0; k < nbr_preset; ++k)
    {
        _preset_arr[k] = basic::SharedPtr<MPCPreset>(new MPCPreset(nbr_param));
        _preset_arr[k]->init(conf.use_preset(k));
    }
    _custom_sptr = basic::SharedPtr<MPCPreset>(new MPCPreset(nbr_param));
    _live_sptr   = basic::SharedPtr<MPCPreset>(new MPCPreset(nbr_param));

    _param_sptr = basic::SharedPtr<ParamMPCPresetNbr>(new ParamMPCPresetNbr(conf));
    _hp_mgr.register_param(basic::SharedPtr<NormalizedParamInterface>(_param_sptr));
    // Listening starts once the preset sets exist, so a notification finds them ready to apply.
    _param_sptr->set_notified(this);
    _param_sptr->init(0, 0);
}

void MPCPresetMgr::restore()
{
    _cur_preset    = -2;
    _suppress_flag = false;
    for (auto& preset_sptr : _preset_arr) { preset_sptr->restore(); }
    if (_custom_sptr) { _custom_sptr->restore(); }
    _preset_arr.resize(0);
    _custom_sptr = basic::SharedPtr<MPCPreset>(nullptr);
    _live_sptr   = basic::SharedPtr<MPCPreset>(nullptr);
    // The parameter was also handed to _hp_mgr and may outlive this reference, so it is detached
    // from this object first.
    if (_param_sptr) { _param_sptr->set_notified(nullptr); }
    _param_sptr = basic::SharedPtr<ParamMPCPresetNbr>(nullptr);
}

int MPCPresetMgr::get_cur_preset() const
{
    if (!_live_sptr) { return -2; }  // before init: nothing to match
    // The snapshot reuses room taken at init: no allocation here.
    const MPCPreset& live = *_live_sptr;
    _live_sptr->init(_mpc_mgr);
    int found = -2;
    for (int k = 0; k < get_nbr_presets() && found < 0; ++k)
    {
        if (*_preset_arr[k] == live) { found = k; }
    }
    // The custom set wins over an equal preset. It is empty until captured, so with nothing
    // connected the answer is -1 at that stage.
    if (_custom_sptr && *_custom_sptr == live) { found = -1; }
    return found;
}

// Numbers outside -1 to N - 1 leave the assignments alone.
void MPCPresetMgr::apply_preset(int nbr)
{
    if (get_cur_preset() == nbr) { return; }
    if (nbr == -1)
    {
        if (_custom_sptr) { _custom_sptr->apply(_mpc_mgr); }
    }
    else if (nbr >= 0 && nbr < get_nbr_presets()) { _preset_arr[nbr]->apply(_mpc_mgr); }
}

void MPCPresetMgr::notify(NotifierInterface& /*source*/)
{
    if (_suppress_flag || !_param_sptr) { return; }
    const int nbr = basic::round_int(_param_sptr->get_val_nat());
    if (nbr == _cur_preset) { return; }
    _cur_preset    = nbr;
    // Applying a preset changes assignments one by one; without the flag, a report of a
    // half-applied set could be captured as the custom one.
    _suppress_flag = true;
    apply_preset(nbr);
    _suppress_flag = false;
}

void MPCPresetMgr::notify_preset_modification()
{
    if (_suppress_flag || !_param_sptr) { return; }
    int nbr = get_cur_preset();
    if (nbr == -2)
    {
        // Captured before the number is written, so a notification caused by that write finds the
        // custom set equal to the live one and applies nothing.
        _custom_sptr->init(_mpc_mgr);
        nbr = -1;
    }
    write_preset_param(nbr);
}

void MPCPresetMgr::set_preset_param(int nbr)
{
    if (_param_sptr) { write_preset_param(nbr); }
}

void MPCPresetMgr::write_preset_param(int nbr)
{
    const NormalizedParamInterface& param = _hp_mgr.use_param_ref(_hidden_index);
    _hp_cmd.set_param(_hidden_index, param.normalize_val(nbr));
}

}  // namespace mppi
