#pragma once

#include "engine/voice/param/ZdmParamDspInterface.h"

#include "mppi/param/PresetMutator.h"

namespace mppi
{
class DspInterface;
}

// The preset mutation table of the Malvarin modes "Mutate" and "Part mutation": which mutator
// varies each of the 1216 host parameters. Built in three steps, each overriding the earlier ones:
// the constructor puts one default mutator into every entry; the modulated parameters, while they
// register, put the four shared LFO and envelope mutators into their sub-parameters' entries;
// init_mutator then gives stepped parameters the integer mutator and the listed parameters their
// configured ones.
//
// Entries sharing one mutator share its random sequence, drawn in ascending id order; every
// sequence starts at the mutator's creation. Built on the thread that creates the DSP part, read
// on the audio thread afterwards, never changed after init_mutator.
class MalvarinMutatorTable
{
public:
    static constexpr int NBR_PARAM = ZdmParamDspInterface::NBR_PARAM;

    using MutatorSptr    = ZdmParamDspInterface::MutatorSptr;
    using SharedMutators = ZdmParamDspInterface::SharedMutators;
    using Mutator        = mppi::PresetMutator<NBR_PARAM>;

    // Host ids of the table's rows.
    static constexpr int ID_MASTER_VOL       = 630;
    static constexpr int ID_MIX_BASE         = 406;  // + 14 j, j = 0..15
    static constexpr int ID_MIX_STEP         = 14;
    static constexpr int NBR_MIX             = 16;
    static constexpr int ID_VCA              = 390;
    static constexpr int ID_SUB_GAIN         = 277;
    static constexpr int ID_NOISE_GAIN       = 319;
    static constexpr int ID_CUTOFF           = 234;  // voice filter
    static constexpr int ID_BAND_BASE        = 652;  // + 141 k: delay time
    static constexpr int ID_BAND_STEP        = 141;
    static constexpr int BAND_CUTOFF         = 15;  // offsets in a band
    static constexpr int BAND_GAIN           = 113;
    static constexpr int NBR_BANDS           = 4;
    static constexpr int ID_TRANSP_COARSE[5] = {1, 117, 29, 145, 291};
    static constexpr int ID_TRANSP_FINE[5]   = {15, 131, 43, 159, 305};
    static constexpr int ID_LINK_SPEED[2]    = {99, 215};
    static constexpr int ID_LINK_PITCH[2]    = {85, 201};

    MalvarinMutatorTable();
    virtual ~MalvarinMutatorTable()                              = default;
    MalvarinMutatorTable(const MalvarinMutatorTable&)            = delete;
    MalvarinMutatorTable& operator=(const MalvarinMutatorTable&) = delete;

    // One shared mutator into the entry of id; ids outside the table are ignored.
    void setup_mutator_default_lfo_per(int id);
    void setup_mutator_default_lfo_amp(int id);
    void setup_mutator_default_adsr_amp(int id);
    void setup_mutator_default_adsr_time(int id);

    // Completes the table from the DSP part's registry (parameters 0 to its count, at most
    // NBR_PARAM).
    void init_mutator(const mppi::DspInterface& dsp);

    Mutator&              use_preset_mutator() noexcept { return _preset_mutator; }
    const Mutator&        use_preset_mutator() const noexcept { return _preset_mutator; }
    const SharedMutators& use_shared_mutators() const noexcept { return _shared; }

private:
    void set_entry(int id, const MutatorSptr& mut_sptr);

    Mutator        _preset_mutator;
    SharedMutators _shared;
};
