#pragma once

#include "basic/SharedPtr.h"
#include "mppi/core/DspInterface.h"

#include <string>

namespace mppi
{

class FullLfoParamBase;
class LfoParamBase;
class MidiModParam;
class NormalizedParamInterface;
class TempoParamBase;
class TimeUnit;

// The DSP-side registry of the host parameters, a mix-in of the DSP object. A parameter's host
// index is its registration position, from 0. Registration runs on the main thread while the DSP
// object initialises, never during processing.
class PluginInternal : public virtual DspInterface
{
public:
    // The index the next registered parameter gets.
    virtual int get_next_param_id() const = 0;
    // Keeps one reference; also records the parameter as MIDI-modulated when it is one. The
    // caller has already run the parameter's init.
    virtual void register_param(basic::SharedPtr<NormalizedParamInterface> param_sptr) = 0;
    // Entry index of the MIDI-modulation list, which runs beside the registry: the parameter
    // when it takes MIDI modulation, else null. index below get_next_param_id().
    virtual MidiModParam*       get_midi_mod_param(int index) const = 0;
    virtual void                register_lfo(FullLfoParamBase& lfo) = 0;
    virtual void                register_lfo(LfoParamBase& lfo)     = 0;
    virtual int                 get_nbr_lfo() const                 = 0;
    virtual LfoParamBase&       use_lfo(long index)                 = 0;
    virtual const LfoParamBase& use_lfo(long index) const           = 0;
    virtual void                register_tempo(TempoParamBase& obj) = 0;
    // The instance's one shared time unit, valid for the instance's lifetime.
    virtual TimeUnit&   get_time_unit()       = 0;
    virtual void        update_tempo_lfos()   = 0;
    virtual std::string get_pref_path() const = 0;
};

}  // namespace mppi
