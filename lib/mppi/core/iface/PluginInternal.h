#pragma once

#include "basic/SharedPtr.h"
#include "mppi/core/iface/DspInterface.h"
#include "mppi/units/TimeUnit.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mppi
{

class FullLfoParamBase;
class LfoParamBase;
class MidiModParam;
class NormalizedParamInterface;
class TempoParamBase;

// The DSP-side registry of the host parameters, a mix-in of the DSP object. A parameter's host
// index is its registration position, from 0. Registration and restore_plugin_internal run on
// the main thread while the DSP object initialises or restores, never during processing.
class PluginInternal : public virtual DspInterface
{
public:
    PluginInternal()                                 = default;
    PluginInternal(const PluginInternal&)            = delete;
    PluginInternal& operator=(const PluginInternal&) = delete;
    ~PluginInternal() override                       = default;

    // The index the next registered parameter gets: the number registered so far.
    int get_next_param_id() const noexcept { return _nbr_param; }
    // Keeps one reference; also records the parameter as MIDI-modulated when it is one. The
    // caller has already run the parameter's init.
    virtual void          register_param(basic::SharedPtr<NormalizedParamInterface> param_sptr);
    virtual void          register_lfo(FullLfoParamBase& lfo);
    virtual void          register_lfo(LfoParamBase& lfo);
    virtual int           get_nbr_lfo() const;
    virtual LfoParamBase& use_lfo(long index);  // index below get_nbr_lfo()
    virtual const LfoParamBase& use_lfo(long index) const;
    virtual void                register_tempo(TempoParamBase& obj);
    // The instance's one shared time unit, valid for the instance's lifetime.
    virtual TimeUnit& get_time_unit();
    virtual void      update_tempo_lfos();
    // "Vantrel/" + the DSP part's "plugin_name".
    virtual std::string get_pref_path() const;

    // Entry index of the MIDI-modulation list, which runs beside the registry: the parameter
    // when it takes MIDI modulation, else null. index below get_next_param_id().
    MidiModParam* get_midi_mod_param(int index) const noexcept
    {
        return _midi_mod_arr[size_t(index)];
    }
    // The objects whose times follow the tempo, for the DSP object's set_tempo.
    int             get_nbr_tempo() const noexcept { return int(_tempo_arr.size()); }
    TempoParamBase& use_tempo(long index) const noexcept { return *_tempo_arr[size_t(index)]; }

    // Registered parameter index, not checked.
    NormalizedParamInterface& get_param_ref(int index) const override
    {
        return *_param_arr[size_t(index)];
    }

    // Drops every registration; the time unit keeps its unit and tempo.
    void restore_plugin_internal();

protected:
    void do_get_program_parameters(ProgramSlot& prog) override;

private:
    std::vector<basic::SharedPtr<NormalizedParamInterface>> _param_arr;
    std::vector<FullLfoParamBase*>                          _full_lfo_arr;
    std::vector<TempoParamBase*>                            _tempo_arr;
    std::vector<LfoParamBase*>                              _lfo_arr;
    std::vector<MidiModParam*>                              _midi_mod_arr;  // same length
    int32_t                                                 _nbr_param = 0;
    TimeUnit                                                _time_unit;
};

}  // namespace mppi
