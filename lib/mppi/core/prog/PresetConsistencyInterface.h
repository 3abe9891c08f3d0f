#pragma once

namespace mppi
{

class ProgramSlot;

// Corrects a program in place so that its values form a consistent preset. Preset mutation runs
// it on every program it makes, on the audio thread.
class PresetConsistencyInterface
{
public:
    virtual ~PresetConsistencyInterface() = default;

    void check_preset(ProgramSlot& prog) { do_check_preset(prog); }

protected:
    virtual void do_check_preset(ProgramSlot& prog) = 0;
};

}  // namespace mppi
