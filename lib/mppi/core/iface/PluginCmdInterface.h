#pragma once

namespace mppi
{

class ProgramSlot;

// The host adapter's command interface behind both host-services objects: parameter and program
// writes arbitrated by the write priorities.
class PluginCmdInterface
{
public:
    virtual ~PluginCmdInterface() = default;

    virtual bool is_param_free(int index, int priority)                     = 0;
    virtual bool reserve_param(int index, int priority)                     = 0;
    virtual void release_param(int index, int priority)                     = 0;
    virtual bool set_param_pi(long index, float val, int priority)          = 0;
    virtual void set_param_host(long index, float val, int priority)        = 0;
    virtual bool set_param_pi_and_host(long index, float val, int priority) = 0;
    virtual void set_program_pi_and_host(const ProgramSlot& prog, int priority, bool flag_1,
                                         bool flag_2)                       = 0;
};

}  // namespace mppi
