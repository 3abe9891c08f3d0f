/*
 * Reads and writes the source, sensitivity and curve of a parameter through its three hidden
 * parameters. init() sizes the tables, then one register call per parameter, made in index order,
 * lays out the hidden block. A setter clamps its value, normalizes it and sends it as a
 * hidden-parameter command; the getters read the layers' parameters back, so no second copy of the
 * values is kept here. A layer change raises _change_flag, which apply_pending_connections() takes
 * to decide whether a scan is needed.
 */
#include "mppi/mpc/MPCMgr.h"

#include "basic/fnc.h"
#include "mppi/hp/HPDspCmdInterface.h"
#include "mppi/hp/HPDspMgrInterface.h"
#include "mppi/mpc/MPCParamLayer.h"
#include "mppi/mod/MidiModParam.h"
#include "mppi/param/ParamReserved.h"
#include "mppi/core/prog/PresetDesc.h"
#include "zel/conc/TakeFlag.h"

#include <algorithm>
#include <cmath>

namespace mppi
{

namespace
{

using Layer = MPCParamLayer<ParamMPCMidiSrc, ParamMPCCurve>;

}  // namespace

// _preset_mgr receives *this before _nbr_param and the index members are set, so its constructor
// must not call back into the manager.
MPCMgr::MPCMgr(int nbr_param, int hidden_index, HPDspMgrInterface& hp_mgr,
               HPDspCmdInterface& hp_cmd, ModChannelContainerInterface& chn_cont)
    : _hp_mgr(hp_mgr), _hp_cmd(hp_cmd), _chn_cont(chn_cont),
      _preset_mgr(hidden_index, hp_mgr, hp_cmd, *this), _nbr_param(std::max(nbr_param, 0)),
      _hidden_index(hidden_index), _hidden_first(hidden_index + 1)
{
}

// The preset manager goes first, then the layers.
MPCMgr::~MPCMgr() = default;

// Must run before the register calls: until the table has its size, register_midi_param() rejects
// every index.
void MPCMgr::init(const MPCPresetConf& conf)
{
    _layer_arr.resize(static_cast<unsigned long>(_nbr_param));
    _src_arr.assign(size_t(_nbr_param), nullptr);
    _preset_mgr.init(conf);
}

// The index only picks the table slot. The hidden positions follow from the order of registration,
// so parameters must come in ascending order, one call each.
void MPCMgr::register_midi_param(MidiModParam& param, int index)
{
    if (index < 0 || index >= _layer_arr.size()) { return; }
    basic::SharedPtr<Layer> layer_sptr(new Layer);
    layer_sptr->init(_hp_mgr, param, _chn_cont, _preset_mgr);
    layer_sptr->set_change_flag(&_change_flag);
    _layer_arr[index] = layer_sptr;
    if (size_t(index) < _src_arr.size())
    {
        // A plain pointer into the layer's parameter: restore() has to drop both tables together.
        _src_arr[size_t(index)] = &layer_sptr->use_mc_param(Layer::Index_SRC);
    }
}

void MPCMgr::register_non_midi_param()
{
    // Three placeholders keep the arithmetic of write_hidden() valid for the parameters that
    // follow.
    for (int k = 0; k < 3; ++k)
    {
        _hp_mgr.register_param(basic::SharedPtr<NormalizedParamInterface>(new ParamReserved));
    }
}

void MPCMgr::restore()
{
    // Releasing the layers also unhooks them from their hidden parameters. With both tables empty,
    // the getters answer "not connected" and the setters do nothing.
    _layer_arr.resize(0);
    _src_arr.clear();
    _change_flag.store(false, std::memory_order_relaxed);
    _preset_mgr.restore();
}

void MPCMgr::apply_pending_connections()
{
    // The flag is taken before the scan: a change arriving during the scan raises it again, so the
    // next call picks up whatever this one missed.
    if (!zel::conc::take_flag(_change_flag, std::memory_order_acq_rel)) { return; }
    for (auto& layer_sptr : _layer_arr)
    {
        if (layer_sptr) { layer_sptr->apply_connection(); }
    }
}

int MPCMgr::get_nbr_midi_params() const
{
    int nbr = 0;
    for (int i = 0; i < _nbr_param; ++i) { nbr += is_param_midi(i) ? 1 : 0; }
    return nbr;
}

int MPCMgr::get_nbr_connected_params() const
{
    int nbr = 0;
    for (const NormalizedParamInterface* src_ptr : _src_arr)
    {
        nbr += (src_ptr != nullptr && basic::round_int(src_ptr->get_val_nat()) >= 0) ? 1 : 0;
    }
    return nbr;
}

bool MPCMgr::is_param_midi(int index) const
{
    return index >= 0 && index < _layer_arr.size() && bool(_layer_arr[index]);
}

// The search includes start itself, so a caller walking the parameters passes the last result + 1.
int MPCMgr::get_next_midi_param(int start) const
{
    for (int i = std::max(start, 0); i < _nbr_param; ++i)
    {
        if (is_param_midi(i)) { return i; }
    }
    return -1;
}

int MPCMgr::get_next_connected_param(int start) const
{
    for (int i = std::max(start, 0); i < _nbr_param; ++i)
    {
        if (read_src(i) >= 0) { return i; }
    }
    return -1;
}

// Only the sources are written; sensitivities and curves stay. Listening is suspended during the
// loop and then put back as it was, so calls can nest, as in apply_preset().
void MPCMgr::disconnect_all_params()
{
    const bool listen_flag = _preset_mgr.is_listening_for_modification();
    _preset_mgr.listen_for_modification(false);
    for (int i = 0; i < _nbr_param; ++i)
    {
        if (is_param_midi(i)) { set_param_src(i, -1); }
    }
    _preset_mgr.listen_for_modification(listen_flag);
}

bool MPCMgr::is_param_connected(int index) const { return read_src(index) >= 0; }

int MPCMgr::get_param_src(int index) const { return read_src(index); }

// Every change of an assignment has the preset manager read every parameter's source (its
// snapshot): read here without a virtual call each, the editor's set-up makes thousands.
int MPCMgr::read_src(int index) const
{
    if (index < 0 || size_t(index) >= _src_arr.size() || _src_arr[size_t(index)] == nullptr)
    {
        return -1;
    }
    // The value comes back from a normalized float, so it is rounded rather than truncated: 4.9999
    // must read as source 5, not 4.
    return basic::round_int(_src_arr[size_t(index)]->get_val_nat());
}

double MPCMgr::get_param_sens(int index) const
{
    if (!is_param_midi(index)) { return 0.0; }
    return _layer_arr[index]->use_mc_param(Layer::Index_SENS).get_val_nat();
}

int MPCMgr::get_param_curve(int index) const
{
    if (!is_param_midi(index)) { return 0; }
    return basic::round_int(_layer_arr[index]->use_mc_param(Layer::Index_CURVE).get_val_nat());
}

void MPCMgr::set_param_src(int index, int src)
{
    write_hidden(index, Layer::Index_SRC, std::clamp(src, -1, NBR_SRC - 1));
}

void MPCMgr::set_param_sens(int index, double sens)
{
    // Stored lists may carry anything; a level that is not a number means no modulation.
    const double lvl = std::isfinite(sens) ? std::clamp(sens, -SENS_MAX, SENS_MAX) : 0.0;
    write_hidden(index, Layer::Index_SENS, lvl);
}

void MPCMgr::set_param_curve(int index, int curve)
{
    write_hidden(index, Layer::Index_CURVE, std::clamp(curve, 0, NBR_CURVE - 1));
}

// With _hidden_index 100, the sensitivity (field 1) of parameter 2 is hidden parameter 101 + 3 * 2
// + 1 = 108.
void MPCMgr::write_hidden(int index, int field, double val_nat)
{
    if (!is_param_midi(index)) { return; }
    const float val = _layer_arr[index]->use_mc_param(field).normalize_val(val_nat);
    _hp_cmd.set_param(_hidden_first + 3 * index + field, val);
}

void MPCMgr::apply_preset(const PresetDesc& desc)
{
    // Parameters that the preset does not name must end up without a source. If two entries name
    // the same parameter, the later one overwrites the earlier.
    disconnect_all_params();
    const bool listen_flag = _preset_mgr.is_listening_for_modification();
    _preset_mgr.listen_for_modification(false);
    const int nbr = std::clamp(desc.get_nbr_midi_mod(), 0, desc.get_nbr_param());
    for (int k = 0; k < nbr; ++k)
    {
        const PresetDescMidiMod& mod = desc.get_midi_mod(k);
        const int                p   = mod.get_param();
        if (!is_param_midi(p)) { continue; }
        set_param_src(p, mod.get_src());
        set_param_sens(p, mod.get_lvl());
        set_param_curve(p, mod.get_curve());
    }
    _preset_mgr.listen_for_modification(listen_flag);
    // One notification stands for the whole preset, sent once listening is back to its former
    // state.
    _preset_mgr.notify_preset_modification();
}

}  // namespace mppi
