/*
 * Stores the addresses of the given objects, so each must outlive its use through the toolkit or a
 * copy of it.
 */
#include "mppi/malv/MalvToolkit.h"

namespace mppi
{

void MalvToolkit::init(DspInterface& dsp, BankManager& bank, PMorpherCmdInterface& morph_cmd,
                       MalvLedMgrDspInterface& led_mgr) noexcept
{
    _morph_cmd_ptr = &morph_cmd;
    _dsp_ptr       = &dsp;
    _bank_ptr      = &bank;
    _led_mgr_ptr   = &led_mgr;
}

void MalvToolkit::init(DspInterface& dsp, BankManager& bank, PMorpherCmdInterface& morph_cmd,
                       PresetMutatorInterface& mutator, MalvLedMgrDspInterface& led_mgr) noexcept
{
    init(dsp, bank, morph_cmd, led_mgr);
    _mutator_ptr = &mutator;
}

// Nulls every link, including the mutator that the shorter init keeps.
void MalvToolkit::restore() noexcept { *this = MalvToolkit(); }

}  // namespace mppi
