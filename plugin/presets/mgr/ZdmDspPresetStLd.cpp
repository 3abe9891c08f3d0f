/*
 * Carries the playing state into a program slot and back, with the decoded _preset as the stop
 * between the live DSP and the codec. get_program() gathers each group from the part that owns it
 * and encodes last; set_program() decodes first, then hands each group to its owner. _preset
 * outlives both calls, so whatever a call does not fill keeps its earlier content. The values put
 * in place by a set stay readable afterwards, together with their count.
 */
#include "presets/mgr/ZdmDspPresetStLd.h"

#include "engine/ZDMalvarinDsp.h"
#include "engine/voice/param/FullZdmParamBase.h"
#include "presets/codec/StateChunk.h"

#include "basic/fnc.h"
#include "mppi/core/prog/PresetDesc.h"
#include "mppi/core/prog/PresetDescMidiMod.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/mod/LfoModWrapper.h"
#include "mppi/mpc/MPCMgrInterface.h"
#include "mppi/param/NormalizedParamInterface.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int HP_POLYPHONY = 0;

// An LFO's phase as the next block will see it: a phase still waiting counts. Read without
// touching what the audio thread writes.
float get_lfo_phase(mppi::LfoParamBase& lfo)
{
    // Other LFO parameter classes show no pending phase here, so their current phase is taken.
    if (auto* full_ptr = dynamic_cast<FullZdmParamBase*>(&lfo))
    {
        const mppi::LfoModWrapper& w = full_ptr->use_lfo();
        return w.is_phase_pending() ? w.get_pending_phase() : w.get_published_phase();
    }
    return lfo.get_cur_phase();
}

}  // namespace

ZdmDspPresetStLd::ZdmDspPresetStLd(ZDMalvarinDsp& dsp) : _dsp(dsp), _mpc_mgr_ptr(&dsp.use_mpc_mgr())
{
}

int ZdmDspPresetStLd::init()
{
    // get_program() stamps this name on what it stores; before init() and after restore() it is
    // empty.
    basic::strncpy_0(_auth_name_0, AUTH_NAME_DEF, AUTH_NAME_SIZE);
    return 0;
}

void ZdmDspPresetStLd::restore() noexcept { _auth_name_0[0] = '\0'; }

void ZdmDspPresetStLd::store_midi_mods(const mppi::MPCMgrInterface& mgr, mppi::PresetDesc& desc)
{
    const int nbr = mgr.get_nbr_connected_params();
    desc.set_nbr_midi_mod(nbr);
    int k = 0;
    // k numbers the stored entries, i the parameters: with parameters 3 and 7 connected, entries 0
    // and 1 hold 3 and 7, and the scan ends there.
    for (int i = 0; k < nbr && i < mgr.get_nbr_params(); ++i)
    {
        if (mgr.is_param_midi(i) && mgr.get_param_src(i) >= 0)
        {
            mppi::PresetDescMidiMod mod;
            mod.set_param(i);
            mod.set_src(mgr.get_param_src(i));
            mod.set_curve(mgr.get_param_curve(i));
            mod.set_lvl(mgr.get_param_sens(i));
            desc.set_midi_mod(k++, mod);
        }
    }
}

void ZdmDspPresetStLd::get_program(mppi::ProgramSlot& prog)
{
    // 1
    const int nbr_reg = std::min(NBR_PARAM, _dsp.get_next_param_id());
    // Values past the registered parameters are written as 0, or those of an earlier program would
    // be stored again. With 1200 registered, 1200 to 1215 become 0.
    for (int i = 0; i < NBR_PARAM; ++i)
    {
        _preset.set_param(i, (i < nbr_reg) ? _dsp.get_param_ref(i).get_val() : 0.f);
    }
    // 2: what the main thread asked for last is what the next block plays.
    const SampleBanker& banker = _dsp.use_sample_banker();
    for (int osc = 0; osc < ZdmPreset::NBR_SPL_SET; ++osc)
    {
        banker.read_osc(osc, _osc_view);
        ZdmPresetSampleSet& set    = _preset.get_spl_set(osc);
        long                id     = 0;
        const char*         path_0 = nullptr;
        // A request wins over the audio side's copy. An empty path in it is a release, so the set
        // goes inactive and its old id and name no longer count.
        if (_dsp.use_spl_dsp().get_requested_sample(osc, id, path_0))
        {
            set.set_activity(path_0[0] != '\0');
            if (path_0[0] != '\0')
            {
                set.set_id(id);
                set.set_name(path_0);
            }
        }
        else if (_osc_view._active_flag)
        {
            set.set_activity(true);
            set.set_id(_osc_view._id);
            set.set_name(_osc_view._name_0);
        }
        else { set.set_activity(false); }
    }
    // 3, 4
    const mppi::HPDspMgr& hp = _dsp.use_hp_dsp_mgr();
    // With too few parameters here, the polyphony and Malvarin settings already in _preset are
    // stored.
    if (hp.get_nbr_param() > StateChunk::HP_TIME)
    {
        _preset.set_polyphony(basic::round_int(hp.use_param_ref(HP_POLYPHONY).get_val_nat()));
        mppi::PresetDescMalv& malv = _preset.get_malv_desc();
        malv.set_malvarin_preset(
            basic::round_int(hp.use_param_ref(StateChunk::HP_MODE).get_val_nat()));
        malv.set_malvarin_morph_time(float(hp.use_param_ref(StateChunk::HP_TIME).get_val_nat()));
        malv.set_malvarin_sensitivity(float(hp.use_param_ref(StateChunk::HP_SENSIT).get_val_nat()));
    }
    // 5
    store_midi_mods(*_mpc_mgr_ptr, _preset);
    // 6
    const int nbr_lfo = _dsp.get_nbr_lfo();
    _preset.set_nbr_lfo(nbr_lfo);
    for (int i = 0; i < nbr_lfo; ++i) { _preset.set_lfo_phase(i, get_lfo_phase(_dsp.use_lfo(i))); }
    // 7
    _preset.set_auth_name(_auth_name_0);
    // 8
    _codec.zdm_preset_to_program_slot(_preset, prog);
}

// A group whose chunk is missing from the slot is applied again with the content _preset had
// before the call.
void ZdmDspPresetStLd::set_program(const mppi::ProgramSlot& prog)
{
    // 1
    _codec.program_slot_to_zdm_preset(prog, _preset);
    // 2: through the request ring; an empty path releases the oscillator.
    for (int osc = 0; osc < ZdmPreset::NBR_SPL_SET; ++osc)
    {
        const ZdmPresetSampleSet& set = _preset.get_spl_set(osc);
        // Each oscillator gets a request, even for an unchanged sample; only the parameters below
        // are compared first.
        if (set.is_active()) { _dsp.use_spl_dsp().set_sample(osc, set.get_id(), set.use_name()); }
        else { _dsp.use_spl_dsp().set_sample(osc, 0, ""); }
    }
    // 3
    const int nbr = std::min({NBR_PARAM, _dsp.get_next_param_id(), _preset.get_nbr_param()});
    // nbr keeps i within _put_val_arr, the registered parameters and the preset's values. With
    // limits of 1216, 1300 and 1100, parameters from 1100 on are left alone.
    for (int i = 0; i < nbr; ++i)
    {
        mppi::NormalizedParamInterface& param = _dsp.get_param_ref(i);
        float                           val   = _preset.get_param(i);
        // Must come before the clamp, which would let NaN through and turn an infinity into 0 or 1
        // instead of the default.
        if (!std::isfinite(val)) { val = param.get_default_val(); }
        val                     = std::clamp(val, 0.f, 1.f);
        // Recorded before the comparison, so values skipped as equal are in the array too.
        _put_val_arr[size_t(i)] = val;
        const float cur         = param.get_val();
        if (val != cur || std::isnan(cur)) { param.set_val(val); }
    }
    // Entries from this count on may be left from an earlier, longer set; readers must stop here.
    _nbr_put_val = nbr;
    // 4: LFOs beyond the stored count keep their phase.
    const int nbr_lfo = std::min(_dsp.get_nbr_lfo(), int(_preset.get_nbr_lfo()));
    for (int i = 0; i < nbr_lfo; ++i)
    {
        const double phase = _preset.get_lfo_phase(i);
        // A phase that is not finite leaves the LFO running where it is.
        if (std::isfinite(phase)) { _dsp.use_lfo(i).set_phase(float(phase)); }
    }
    // 5
    _mpc_mgr_ptr->apply_preset(_preset);
    // 6
    mppi::HPDspMgr& hp = _dsp.use_hp_dsp_mgr();
    if (hp.get_nbr_param() > HP_POLYPHONY)
    {
        const mppi::NormalizedParamInterface& poly = hp.use_param_ref(HP_POLYPHONY);
        // get_program() stored the natural value, while the command takes a normalised one.
        const float val = poly.normalize_val(double(_preset.get_polyphony()));
        _dsp.use_hp_dsp_cmd().set_param(HP_POLYPHONY, std::isfinite(val) ? std::clamp(val, 0.f, 1.f)
                                                                         : poly.get_default_val());
    }
}
