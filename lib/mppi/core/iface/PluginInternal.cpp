/*
 * Keeps the registry in which a parameter's position is its host index, plus plain pointer lists
 * of LFO and tempo objects. Registration extends the parameter and MIDI-modulation lists together,
 * and program capture reads values back in that same order. Restoring empties the lists and
 * restarts indexes at 0.
 */
#include "mppi/core/iface/PluginInternal.h"

#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/core/iface/PropertyName.h"
#include "mppi/mod/FullLfoParamBase.h"
#include "mppi/mod/LfoParamBase.h"
#include "mppi/mod/MidiModParam.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "mppi/units/TempoParamBase.h"

namespace mppi
{

void PluginInternal::register_param(basic::SharedPtr<NormalizedParamInterface> param_sptr)
{
    // Room in both lists first, so a failed allocation leaves them the same length.
    _param_arr.reserve(_param_arr.size() + 1);
    _midi_mod_arr.reserve(_midi_mod_arr.size() + 1);
    // The cast gives null for other parameters; pushing that too keeps both lists index-aligned.
    _midi_mod_arr.push_back(dynamic_cast<MidiModParam*>(param_sptr.get()));
    _param_arr.push_back(param_sptr);
    ++_nbr_param;
}

void PluginInternal::register_lfo(FullLfoParamBase& lfo) { _full_lfo_arr.push_back(&lfo); }

void PluginInternal::register_lfo(LfoParamBase& lfo) { _lfo_arr.push_back(&lfo); }

int PluginInternal::get_nbr_lfo() const { return int(_lfo_arr.size()); }

LfoParamBase& PluginInternal::use_lfo(long index) { return *_lfo_arr[size_t(index)]; }

const LfoParamBase& PluginInternal::use_lfo(long index) const { return *_lfo_arr[size_t(index)]; }

void PluginInternal::register_tempo(TempoParamBase& obj) { _tempo_arr.push_back(&obj); }

TimeUnit& PluginInternal::get_time_unit() { return _time_unit; }

void PluginInternal::update_tempo_lfos()
{
    for (FullLfoParamBase* lfo_ptr : _full_lfo_arr) { lfo_ptr->update_tempo(); }
}

std::string PluginInternal::get_pref_path() const
{
    return "Vantrel/" + get_string_property(prop::PLUGIN_NAME);
}

void PluginInternal::do_get_program_parameters(ProgramSlot& prog)
{
    prog.set_nbr_param(_nbr_param);
    // With three parameters registered, entries 0 to 2 receive the current values of host indexes
    // 0 to 2.
    for (int i = 0; i < _nbr_param; ++i) { prog[i] = _param_arr[size_t(i)]->get_val(); }
}

void PluginInternal::restore_plugin_internal()
{
    // Swapping with empty vectors frees the storage too.
    std::vector<basic::SharedPtr<NormalizedParamInterface>>().swap(_param_arr);
    // The remaining lists hold raw pointers, so clearing them destroys none of the registered
    // objects.
    std::vector<FullLfoParamBase*>().swap(_full_lfo_arr);
    std::vector<TempoParamBase*>().swap(_tempo_arr);
    std::vector<LfoParamBase*>().swap(_lfo_arr);
    std::vector<MidiModParam*>().swap(_midi_mod_arr);
    // Must fall with the lists: get_next_param_id and the capture loop rely on this count.
    _nbr_param = 0;
}

}  // namespace mppi
