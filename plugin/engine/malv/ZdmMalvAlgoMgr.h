#pragma once

#include "engine/malv/MalvarinMutPartZoneSel.h"
#include "engine/malv/MalvarinMutatorTable.h"
#include "engine/malv/PresetConsistency.h"
#include "engine/voice/param/ZdmParamDspInterface.h"

#include "basic/SharedPtr.h"
#include "mppi/malv/algo/MalvAlgoInterface.h"
#include "mppi/malv/MalvAlgoMgrMixin.h"
#include "mppi/malv/MalvAlgoMgrMultiInterface.h"
#include "mppi/malv/MalvToolkit.h"

#include <array>

class MalvarinMultiParamCtrl;

namespace mppi
{
class BankManager;
class DspInterface;
class MalvAlgoBase;
class MalvLedMgrDspInterface;
class PMorpherCmdInterface;
}  // namespace mppi

// The product's Malvarin algorithm manager: one algorithm per mode, in the fixed order of the
// mode table (the mode numbers are stored values and the names are shown), the toolkit they all
// work with, the preset mutator with its mutation table, the consistency repair and the zone
// selector of the part mutation. The mixin turns the zone's notes and the modulation wheel into
// calls on the active algorithm.
//
// Threads: construction, init, restore and the sample rate on the main thread while no block
// runs; ticks, MIDI, mode, sensitivity and morph time on the audio thread, where nothing
// allocates, locks or searches. Mode count and names are constants, readable from any thread.
class ZdmMalvAlgoMgr : public virtual mppi::MalvAlgoMgrMultiInterface,
                       public virtual mppi::MalvAlgoMgrMixin
{
public:
    static constexpr int NBR_MODES = 7;
    static constexpr int KEY_RANGE = 12;  // of every algorithm
    static constexpr int NBR_PARAM = MalvarinMutatorTable::NBR_PARAM;

    enum Mode : int
    {
        Mode_MORPH = 0,
        Mode_MORPH_BF,
        Mode_LFO_MW,
        Mode_LFO_NOTES,
        Mode_MULTI_PARAM,
        Mode_MUTATE,
        Mode_PART_MUTATION
    };

    static const char* const MODE_NAME_0[NBR_MODES];

    ZdmMalvAlgoMgr();
    ~ZdmMalvAlgoMgr() override                       = default;
    ZdmMalvAlgoMgr(const ZdmMalvAlgoMgr&)            = delete;
    ZdmMalvAlgoMgr& operator=(const ZdmMalvAlgoMgr&) = delete;

    // Wires the toolkit, completes the mutation table, hands out the toolkit, the repair and the
    // zone selector, fills the key maps and initialises the algorithms; mode 1's algorithm is
    // then active while the mode stays -1. Once per manager. [main] Returns 0.
    int init(mppi::DspInterface& dsp, mppi::PMorpherCmdInterface& morph_cmd,
             mppi::BankManager& bank, mppi::MalvLedMgrDspInterface& led_mgr);
    // Undoes init: algorithms and toolkit lose their links, the mode is -1. The active
    // algorithm and the key maps stay. [main]
    void restore();

    MalvarinMutatorTable::Mutator& use_preset_mutator() noexcept
    {
        return _mutator_table.use_preset_mutator();
    }
    const ZdmParamDspInterface::SharedMutators& use_shared_mutators() const noexcept
    {
        return _mutator_table.use_shared_mutators();
    }
    // The modulated parameters' shared mutators, while they register. [main]
    void setup_mutator_default_lfo_per(int id) { _mutator_table.setup_mutator_default_lfo_per(id); }
    void setup_mutator_default_lfo_amp(int id) { _mutator_table.setup_mutator_default_lfo_amp(id); }
    void setup_mutator_default_adsr_amp(int id)
    {
        _mutator_table.setup_mutator_default_adsr_amp(id);
    }
    void setup_mutator_default_adsr_time(int id)
    {
        _mutator_table.setup_mutator_default_adsr_time(id);
    }

    // Mode 0..NBR_MODES - 1.
    mppi::MalvAlgoBase& use_algo(int mode) const noexcept { return *_base_arr[std::size_t(mode)]; }
    MalvarinMultiParamCtrl&            use_multi_param_ctrl() const;  // std::bad_cast once replaced
    ZdmParamDspInterface::MutatorList& use_mutator_list() noexcept { return use_preset_mutator(); }
    const mppi::MalvToolkit&           use_toolkit() const noexcept { return _toolkit; }
    PresetConsistency&                 use_consistency() noexcept { return _consistency; }
    MalvarinMutPartZoneSel&            use_zone_sel() noexcept { return _zone_sel; }

protected:
    // [main] Before init only: the manager owns the algorithm from then on. Tests put recording
    // algorithms here.
    void replace_algo(int mode, mppi::MalvAlgoBase* algo_ptr);

    void init_mutator();
    void configure_morph_algos();

    // mppi::MalvAlgoMgrMultiInterface: modes must lie in 0..NBR_MODES - 1; others are ignored
    // and name nothing.
    void do_set_mode(int mode) override;
    int  do_get_mode() const override { return _mode; }
    int  do_get_nbr_modes() const override { return NBR_MODES; }
    int  do_get_mode_name(int mode, char* txt_0, int max_len) const override;

    // mppi::MalvAlgoMgrInterface
    void do_set_sample_freq(float sample_freq) override;
    void do_set_sensitivity(float sensitivity) override;
    void do_set_max_morph_time(float sec) override;

private:
    mppi::MalvToolkit                                                _toolkit;
    int                                                              _mode = -1;
    std::array<basic::SharedPtr<mppi::MalvAlgoInterface>, NBR_MODES> _algo_arr;
    std::array<mppi::MalvAlgoBase*, NBR_MODES> _base_arr{};  // the same objects, for settings
    MalvarinMutPartZoneSel                     _zone_sel;
    PresetConsistency                          _consistency;
    MalvarinMutatorTable                       _mutator_table;  // preset mutator, shared mutators
    bool                                       _configured_flag = false;  // key maps filled
};
