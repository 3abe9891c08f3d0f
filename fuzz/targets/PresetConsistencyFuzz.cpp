// Programs reach the consistency repair from bank files and host state: a program of any size
// and any values must be read and written only inside its values, and values in [0, 1] must stay
// there.
#include "engine/malv/PresetConsistency.h"

#include "mppi/core/prog/ProgramSlot.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int         nbr = int(std::min<std::size_t>(size / 4, 2048));
    mppi::ProgramSlot prog;
    prog.set_nbr_param(nbr);
    bool in_range = true;
    for (int i = 0; i < nbr; ++i)
    {
        float v = 0;
        std::memcpy(&v, data + 4 * i, 4);
        prog[i]  = v;
        in_range = in_range && v >= 0 && v <= 1;
    }
    static PresetConsistency repair;
    repair.check_preset(prog);
    if (prog.get_nbr_param() != nbr) { std::abort(); }
    for (int i = 0; in_range && i < nbr; ++i)
    {
        if (!(prog[i] >= 0 && prog[i] <= 1)) { std::abort(); }
    }
    return 0;
}
