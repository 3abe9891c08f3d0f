#pragma once

#include "presets/codec/ZdmPreset.h"
#include "presets/codec/ZdmPresetCodec.h"
#include "presets/samples/SampleBanker.h"

#include <array>

namespace mppi
{
class MPCMgrInterface;
class PresetDesc;
class ProgramSlot;
}  // namespace mppi
class ZDMalvarinDsp;

// The DSP side's program store: turns the live state (parameters, oscillator samples, MIDI
// modulations, LFO phases, polyphony, Malvarin settings and the author) into a program slot and
// back, through the preset codec.
//
// Threads: the main thread. Everything the audio thread owns changes through its own hand-over:
// parameters raise flags the next tick takes, samples go through the sample manager's request
// ring, LFO phases and MIDI-control moves are taken at the next block.
class ZdmDspPresetStLd
{
public:
    static constexpr int  NBR_PARAM       = 1216;
    static constexpr long AUTH_NAME_SIZE  = 64;  // terminator included
    static constexpr char AUTH_NAME_DEF[] = "Stand-alone version user";

    explicit ZdmDspPresetStLd(ZDMalvarinDsp& dsp);
    virtual ~ZdmDspPresetStLd()                          = default;
    ZdmDspPresetStLd(const ZdmDspPresetStLd&)            = delete;
    ZdmDspPresetStLd& operator=(const ZdmDspPresetStLd&) = delete;

    int  init();
    void restore() noexcept;

    // Values and chunk data only: the slot's name and flags stay.
    void get_program(mppi::ProgramSlot& prog);
    // Values that differ from the stored ones (NaN counting as different) are written and
    // notified; equal ones are skipped. A value that is not finite becomes the parameter's
    // default, others are held to [0, 1].
    void set_program(const mppi::ProgramSlot& prog);
    // The parameter values the last set_program put in place, and how many.
    using ValueArray = std::array<float, NBR_PARAM>;
    const ValueArray& use_put_values() const noexcept { return _put_val_arr; }
    int               get_nbr_put_values() const noexcept { return _nbr_put_val; }

    const char* get_author_name() const noexcept { return _auth_name_0; }

    // The MIDI modulations of the connected parameters, in id order.
    static void store_midi_mods(const mppi::MPCMgrInterface& mgr, mppi::PresetDesc& desc);

private:
    ZDMalvarinDsp&         _dsp;
    mppi::MPCMgrInterface* _mpc_mgr_ptr = nullptr;
    ZdmPresetCodec         _codec;
    ZdmPreset              _preset;
    char                   _auth_name_0[AUTH_NAME_SIZE] = {};
    SampleBanker::OscView  _osc_view;  // the audio thread's oscillator samples, copied
    ValueArray             _put_val_arr{};
    int                    _nbr_put_val = 0;
};
