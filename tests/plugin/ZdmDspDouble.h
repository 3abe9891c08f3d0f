/*
 * Lets full parameters run without the real DSP object, by answering the calls they make to it.
 * Registration fills a map that later finds the full parameter of a given parameter, while the
 * mutation list and shared rules are handed out by reference. Notifications have no effect beyond
 * being recorded in public members, where a test can read them.
 */
#pragma once

#include "engine/voice/param/FullZdmParamBase.h"
#include "engine/voice/param/ZdmParamDspInterface.h"
#include "mppi/param/ParamMutatorAmp.h"
#include "mppi/param/ParamMutatorTime.h"
#include "mppi/support/PluginInternalDouble.h"

#include <map>
#include <vector>

namespace tvx::test
{

// The real parameter registry plus what full parameters need of the DSP object: the map to full
// parameters, the mutation table and its four shared rules.
class ZdmDspDouble : public PluginInternalDouble, public ZdmParamDspInterface
{
public:
    using Beats = mppi::TimeUnit;

    // One object of each rule is made here and shared by all full parameters that use this double.
    // The two time rules count in beats.
    ZdmDspDouble()
    {
        _shared._lfo_per  = MutatorSptr(new mppi::ParamMutatorLfoPer<Beats::BasicUnitType_BEATS>);
        _shared._lfo_amp  = MutatorSptr(new mppi::ParamMutatorLfoAmp);
        _shared._adsr_amp = MutatorSptr(new mppi::ParamMutatorAdsrAmp);
        _shared._adsr_time =
            MutatorSptr(new mppi::ParamMutatorAdsrTime<Beats::BasicUnitType_BEATS>);
    }

    void register_zdm_param(mppi::NormalizedParamInterface& param,
                            FullZdmParamBase&               full_param) override
    {
        // emplace() does not overwrite: if a parameter is registered twice, the first full
        // parameter stays in the map.
        _zdm_map.emplace(&param, &full_param);
    }
    FullZdmParamBase* get_zdm_param(const mppi::NormalizedParamInterface* param_ptr) const override
    {
        const auto it = _zdm_map.find(param_ptr);
        // An unregistered parameter is an expected case and gives null.
        return (it != _zdm_map.end()) ? it->second : nullptr;
    }
    MutatorList&          use_param_mutator_list() override { return _mut_list; }
    const SharedMutators& use_shared_mutators() const override { return _shared; }
    void                  notify_trig_mode(int mode) override { _trig_mode_arr.push_back(mode); }
    void post_gui_kbd_all_notes_off() noexcept override { ++_gui_all_notes_off_count; }
    // Keeps only the last bend, whereas the trigger modes are kept as a list and the all-notes-off
    // calls as a count.
    void post_gui_kbd_pitch_bend(float semitones) noexcept override { _gui_bend = semitones; }

    std::vector<int> _trig_mode_arr;  // modes notified, in order
    int              _gui_all_notes_off_count = 0;
    float            _gui_bend                = 0.f;

    // Keyed by address and owning neither side. Entries are not removed here, so a lookup can
    // still return a full parameter that has been destroyed.
    std::map<const mppi::NormalizedParamInterface*, FullZdmParamBase*> _zdm_map;
    MutatorList                                                        _mut_list;
    SharedMutators                                                     _shared;
};

}  // namespace tvx::test
