#pragma once

#include "engine/voice/ZdmParamDspInterface.h"
#include "mppi/malv/MalvAlgoBase.h"
#include "mppi/malv/MalvAlgoMgrMixin.h"
#include "mppi/malv/MalvAlgoMgrMultiInterface.h"
#include "mppi/malv/MalvToolkit.h"

#include <array>

namespace mppi
{
class BankManager;
class DspInterface;
class MalvLedMgrDspInterface;
class PMorpherCmdInterface;
}  // namespace mppi

// Interim Malvarin algorithm manager until the real algorithms land: the seven modes by name,
// each with an algorithm that takes a twelve-key zone and does nothing with it, the mode switch,
// and the mutation table with its default rule and the four shared rules that full parameters
// install. Threads as the mixin: the MIDI side and tick on the audio thread, the rest on the
// main thread.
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

    ZdmParamDspInterface::MutatorList&          use_mutator_list() noexcept { return _mut_list; }
    const ZdmParamDspInterface::SharedMutators& use_shared_mutators() const noexcept
    {
        return _shared;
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

    void init_mutator();

    std::array<InertAlgo, NBR_MODES>     _algo_arr;
    mppi::MalvToolkit                    _toolkit;
    mppi::MalvLedMgrDspInterface*        _led_ptr = nullptr;
    ZdmParamDspInterface::MutatorList    _mut_list;
    ZdmParamDspInterface::SharedMutators _shared;
    int                                  _mode = -1;
};
