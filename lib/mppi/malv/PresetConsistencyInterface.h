#pragma once

namespace mppi
{

class ProgramSlot;

// Repairs a mutated program in place so that it stays audible and does not clip. Called by the
// mutating Malvarin algorithms on the audio thread: must not allocate or lock.
class PresetConsistencyInterface
{
public:
    virtual ~PresetConsistencyInterface() = default;

    void check_preset(ProgramSlot& prog) { do_check_preset(prog); }

protected:
    virtual void do_check_preset(ProgramSlot& prog) = 0;
};

}  // namespace mppi
