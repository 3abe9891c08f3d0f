/*
 * Diverts the parameter and program commands of a process into a recorder, so a test can check
 * what was asked for.
 */
#pragma once

#include "mppi/mppi_rtas/RtasMacProcess.h"
#include "mppi/support/HostServicesCases.h"

namespace tvx::test
{

// A process whose commands are only recorded, with channel counts set at will.
class RecordingProcess : public mppi::RtasMacProcess
{
public:
    // The answer comes from the recorder, as for reserve_param, so the base class's own
    // bookkeeping is not consulted.
    bool is_param_free(int i, int p) override { return _cmd.is_param_free(i, p); }
    bool reserve_param(int i, int p) override { return _cmd.reserve_param(i, p); }
    void release_param(int i, int p) override { _cmd.release_param(i, p); }
    bool set_param_pi(long i, float v, int p) override { return _cmd.set_param_pi(i, v, p); }
    void set_param_host(long i, float v, int p) override { _cmd.set_param_host(i, v, p); }
    bool set_param_pi_and_host(long i, float v, int p) override
    {
        return _cmd.set_param_pi_and_host(i, v, p);
    }
    void set_program_pi_and_host(const mppi::ProgramSlot& prog, int p, bool f1, bool f2) override
    {
        _cmd.set_program_pi_and_host(prog, p, f1, f2);
    }

    // Writes the inherited counts directly; no process type or stem format is set to match them.
    void set_nbr_chn(int nbr_in, int nbr_out) noexcept
    {
        _num_inputs  = nbr_in;
        _num_outputs = nbr_out;
    }

    // Public so that a test can read it.
    RecordingCmd _cmd;
};

}  // namespace tvx::test
