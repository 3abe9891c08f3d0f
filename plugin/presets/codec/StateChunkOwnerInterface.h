#pragma once

#include <functional>
#include <string>

namespace mppi
{
class BankManager;
class HPDspMgrInterface;
class HPDspCmdInterface;
class ProgramSlot;
}  // namespace mppi

// What the plug-in state image reads from and gives back to the DSP part. Called on the host's
// main thread; whatever the audio thread owns is handed over, never changed in place.
class StateChunkOwnerInterface
{
public:
    virtual ~StateChunkOwnerInterface() = default;

    virtual std::string get_program_name() const                  = 0;
    virtual void        set_program_name(const std::string& name) = 0;
    // The live program: values and extra bytes.
    virtual void get_state_program(mppi::ProgramSlot& prog) = 0;
    // Applied at the start of the next block.
    virtual void apply_state_program(const mppi::ProgramSlot& prog) = 0;
    // Runs fnc with the DSP part's bank while no bank hand-over can change it.
    virtual void visit_state_bank(const std::function<void(const mppi::BankManager&)>& fnc) = 0;
    // Through the host's bank hand-over: the editor shows it, the next block installs it.
    virtual void apply_state_bank(const mppi::BankManager& bank) = 0;

    virtual mppi::HPDspMgrInterface& use_state_hp_mgr() = 0;
    virtual mppi::HPDspCmdInterface& use_state_hp_cmd() = 0;

    virtual int  get_ovrspl() const noexcept         = 0;
    virtual void set_ovrspl(int ovrspl) noexcept     = 0;  // taken by the next block
    virtual int  get_synth_channel() const noexcept  = 0;  // -1: all channels
    virtual void set_synth_channel(int chn) noexcept = 0;  // taken by the next block
};
