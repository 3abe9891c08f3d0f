// The sample names of a bank's programs come from bank files and host state: finding the
// samples a bank uses must read nothing outside each program's chunk data, whatever it holds.
// The input's first byte gives the number of programs (1 to 12); the rest is shared out among
// their extra bytes.
#include "presets/samples/SampleBanker.h"

#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/ProgramSlot.h"

#include "presets/SplRig.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 262144) { return 0; }
    static tvx::test::SplRig rig;
    const int                nbr_prog = 1 + data[0] % 12;
    const std::size_t        share    = (size - 1) / std::size_t(nbr_prog);
    mppi::BankManager        bank(nbr_prog);
    for (int p = 0; p < nbr_prog; ++p)
    {
        mppi::ProgramSlot& prog = bank[p];
        prog.set_extra_byte_size(long(share));
        if (share > 0) { std::memcpy(prog.use_extra_byte_buf(), data + 1 + share * p, share); }
    }
    rig._banker.reports_new_bank(bank);
    // An oscillator takes the first sample the bank kept, then everything is let go again.
    const auto& list = rig._banker.use_current_list();
    if (!list.empty()) { rig._banker.set_sample(0, list.front()._id, list.front()._name_0); }
    rig._banker.release_osc(0);
    rig._banker.reports_new_bank(mppi::BankManager(1));
    rig._log.clear();
    return 0;
}
