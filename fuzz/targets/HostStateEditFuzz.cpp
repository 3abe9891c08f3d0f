// tvx-host's edits of a saved state: the input read as a bank file, as a bank image and as a
// chunk record. Whatever it holds, each reader answers or throws HostError, never reads past it,
// and a record it took is written again whole.
#include "StateEdit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> in(data, data + size);
    try
    {
        host::read_bank_file(in, "fuzz");
    }
    catch (const host::HostError&)
    {
    }
    for (int index : {0, 1, 11})
    {
        try
        {
            const host::BankProgram p = host::get_bank_program(in, index, "fuzz");
            if (p.image.size() > size || p.name.size() > 64) { std::abort(); }
        }
        catch (const host::HostError&)
        {
        }
    }
    try
    {
        host::StateRecord state(in, "fuzz");
        state.set_zone(-1);
        const std::vector<std::uint8_t> out = state.make_record();
        std::int32_t                    field = 0;
        std::memcpy(&field, out.data(), sizeof(field));
        if (out.size() < size || std::size_t(field) != out.size()) { std::abort(); }
        host::StateRecord again(out, "again");
    }
    catch (const host::HostError&)
    {
    }
    return 0;
}
