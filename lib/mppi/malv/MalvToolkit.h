#pragma once

namespace mppi
{

class BankManager;
class DspInterface;
class MalvLedMgrDspInterface;
class PMorpherCmdInterface;
class PresetMutatorInterface;

// The links the manager hands to every algorithm: morph command, DSP part, bank, preset mutator
// and LED manager. None is owned; an empty toolkit holds only null links.
class MalvToolkit
{
public:
    MalvToolkit()                              = default;
    MalvToolkit(const MalvToolkit&)            = default;
    MalvToolkit& operator=(const MalvToolkit&) = default;
    virtual ~MalvToolkit()                     = default;

    // Leaves the preset mutator link as it was.
    void init(DspInterface& dsp, BankManager& bank, PMorpherCmdInterface& morph_cmd,
              MalvLedMgrDspInterface& led_mgr) noexcept;
    void init(DspInterface& dsp, BankManager& bank, PMorpherCmdInterface& morph_cmd,
              PresetMutatorInterface& mutator, MalvLedMgrDspInterface& led_mgr) noexcept;
    void restore() noexcept;

    PMorpherCmdInterface*   use_morph_cmd() const noexcept { return _morph_cmd_ptr; }
    DspInterface*           use_dsp() const noexcept { return _dsp_ptr; }
    BankManager*            use_bank() const noexcept { return _bank_ptr; }
    PresetMutatorInterface* use_mutator() const noexcept { return _mutator_ptr; }
    MalvLedMgrDspInterface* use_led_mgr() const noexcept { return _led_mgr_ptr; }

private:
    PMorpherCmdInterface*   _morph_cmd_ptr = nullptr;
    DspInterface*           _dsp_ptr       = nullptr;
    BankManager*            _bank_ptr      = nullptr;
    PresetMutatorInterface* _mutator_ptr   = nullptr;
    MalvLedMgrDspInterface* _led_mgr_ptr   = nullptr;
};

}  // namespace mppi
