// Chunk records that tvx-host reads back from files: a length that disagrees with the size field
// is refused before any plug-in sees the record.
#include "HostSession.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> rec(data, data + size);
    try
    {
        host::check_chunk_record(rec, "fuzz");
        std::int32_t field = 0;
        std::memcpy(&field, rec.data(), sizeof(field));
        if (size < 56 || std::size_t(field) != size) { std::abort(); }
    }
    catch (const host::HostError&)
    {
    }
    return 0;
}
