#include "mppi/core/prog/MetaPFilterProgChange.h"

#include "mppi/core/prog/MetaPLoaderReqInterface.h"

namespace mppi
{

int MetaPFilterProgChange::do_send_midi_program_change(int /*chn*/, long program)
{
    // Not wired yet: leave the event to the rest of the chain.
    if (_req_ptr == nullptr) { return Result_IGNORED; }
    _req_ptr->load_metapatch_req(int(program));
    return Result_CONSUMED;
}

}  // namespace mppi
