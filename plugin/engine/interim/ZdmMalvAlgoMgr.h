#pragma once

#include "engine/malv/MalvarinMultiParamCtrl.h"
#include "engine/malv/MalvarinMutPartZoneSel.h"
#include "engine/malv/MalvarinMutatorTable.h"
#include "engine/malv/PresetConsistency.h"
#include "engine/voice/ZdmParamDspInterface.h"
#include "mppi/malv/MalvAlgoBase.h"
#include "mppi/malv/MalvAlgoMgrMixin.h"
#include "mppi/malv/MalvAlgoMgrMultiInterface.h"
#include "mppi/malv/MalvToolkit.h"
#include "mppi/malv/MalvarinMutate.h"
#include "mppi/malv/MalvarinMutatePart.h"
#include "mppi/malv/MalvarinPresetBfKbd.h"
#include "mppi/malv/MalvarinPresetKbd.h"

#include <array>

namespace mppi
{
class BankManager;
class DspInterface;
class MalvLedMgrDspInterface;
class PMorpherCmdInterface;
}  // namespace mppi

// Interim Malvarin algorithm manager: the seven modes by name, the mode switch, the preset
// keyboards (modes 0 and 1), the multi-parameter control (4) and the two mutation algorithms (5
// and 6) with the mutation table, the consistency repair and the zone selector; the two LFO modes
// take their zone and do nothing yet. Threads as the mixin: the MIDI side and tick on the audio
// thread, the rest on the main thread.
class ZdmMalvAlgoMgr : public virtual mppi::MalvAlgoMgrMultiInterface,
                       public virtual mppi::MalvAlgoMgrMixin
{
public:
    static constexpr int NBR_MODES = 7;
    static constexpr int KEY_RANGE = 12;

    ZdmMalvAlgoMgr();
    ~ZdmMalvAlgoMgr() override                       = default;
    ZdmMalvAlgoMgr(const ZdmMalvAlgoMgr&)            = delete;
    ZdmMalvAlgoMgr& operator=(const ZdmMalvAlgoMgr&) = delete;

    int  init(mppi::DspInterface& dsp, mppi::PMorpherCmdInterface& morph_cmd,
              mppi::BankManager& bank, mppi::MalvLedMgrDspInterface& led_mgr);
    void restore();

    ZdmParamDspInterface::MutatorList& use_mutator_list() noexcept
    {
        return _table.use_preset_mutator();
    }
    MalvarinMutatorTable::Mutator& use_preset_mutator() noexcept
    {
        return _table.use_preset_mutator();
    }
    mppi::MalvAlgoBase&     use_algo(int mode) noexcept { return *_algo_arr[size_t(mode)]; }
    MalvarinMultiParamCtrl& use_multi_param_ctrl() noexcept { return _multi; }
    const ZdmParamDspInterface::SharedMutators& use_shared_mutators() const noexcept
    {
        return _table.use_shared_mutators();
    }
    const mppi::MalvToolkit& use_toolkit() const noexcept { return _toolkit; }

    static const char* const _mode_name_arr[NBR_MODES];

protected:
    void do_set_mode(int mode) override;
    int  do_get_mode() const override { return _mode; }
    int  do_get_nbr_modes() const override { return NBR_MODES; }
    int  do_get_mode_name(int mode, char* txt_0, int max_len) const override;
    void do_set_sample_freq(float sample_freq) override;
    void do_set_sensitivity(float sensitivity) override;
    void do_set_max_morph_time(float sec) override;

private:
    // Takes its zone and leaves the sound alone.
    class InertAlgo : public mppi::MalvAlgoBase
    {
    protected:
        void do_set_sample_freq(float) override {}
        void do_tick(long) override {}
        void do_send_key_down(int, float) override {}
        void do_send_key_up(int, float) override {}
        void do_send_modifier(float) override {}
        void do_reset() override {}
        int  do_get_key_range() const override { return KEY_RANGE; }
        void do_activate(bool) override {}
        void do_init() override {}
        void do_restore() override {}
    };

    mppi::MalvarinPresetKbd<KEY_RANGE>         _kbd;
    mppi::MalvarinPresetBfKbd<KEY_RANGE>       _bf_kbd;
    InertAlgo                                  _lfo_mw;
    InertAlgo                                  _lfo_notes;
    MalvarinMultiParamCtrl                     _multi;
    mppi::MalvarinMutate                       _mutate{ZdmParamDspInterface::NBR_PARAM};
    mppi::MalvarinMutatePart                   _mutate_part{ZdmParamDspInterface::NBR_PARAM};
    std::array<mppi::MalvAlgoBase*, NBR_MODES> _algo_arr;
    PresetConsistency                          _consistency;
    MalvarinMutPartZoneSel                     _zones;
    mppi::MalvToolkit                          _toolkit;
    mppi::MalvLedMgrDspInterface*              _led_ptr = nullptr;
    MalvarinMutatorTable                       _table;
    int                                        _mode = -1;
};
