#pragma once

#include "basic/SharedPtr.h"
#include "mppi/param/ParamMutatorInterface.h"
#include "mppi/param/ParamMutatorList.h"

namespace mppi
{
class FreqUnit;
class NormalizedParamInterface;
}  // namespace mppi

class FullZdmParamBase;

// What a full parameter needs of the DSP object beyond the parameter registry: the map from
// parameter object to full parameter, and the preset mutation table with its four shared rules.
// A full parameter reaches it by casting the registry, so a registry of any other plug-in is
// refused with std::bad_cast.
class ZdmParamDspInterface
{
public:
    static constexpr int NBR_PARAM = 1216;  // host parameters, the mutation table's size

    using MutatorSptr = basic::SharedPtr<mppi::ParamMutatorInterface>;
    using MutatorList = mppi::ParamMutatorList<NBR_PARAM>;

    // The shared mutation rules of LFO and envelope sub-parameters.
    struct SharedMutators
    {
        MutatorSptr _lfo_per;
        MutatorSptr _lfo_amp;
        MutatorSptr _adsr_amp;
        MutatorSptr _adsr_time;
    };

    virtual ~ZdmParamDspInterface() = default;

    // Does nothing when the parameter already has an entry. [main]
    virtual void register_zdm_param(mppi::NormalizedParamInterface& param,
                                    FullZdmParamBase&               full_param) = 0;
    virtual FullZdmParamBase*
                         get_zdm_param(const mppi::NormalizedParamInterface* param_ptr) const = 0;
    virtual MutatorList& use_param_mutator_list()                                             = 0;
    virtual const SharedMutators& use_shared_mutators() const                                 = 0;
    // The unit cutoff texts are shown in, when the DSP object has one. [main]
    virtual mppi::FreqUnit* get_freq_unit() noexcept { return nullptr; }

    // The synth's polyphony mode changed (0 Poly, 1 Legato, 2 Mono). [audio]
    virtual void notify_trig_mode(int mode) = 0;
    // What the editor's keyboard must show, queued for the editor; never waits. [audio]
    virtual void post_gui_kbd_all_notes_off() noexcept             = 0;
    virtual void post_gui_kbd_pitch_bend(float semitones) noexcept = 0;
};
