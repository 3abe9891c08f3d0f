// Resource blobs (records of name, 0, big-endian length, data) and apic picture headers: bad
// data is refused with an exception, never read past.
#include "sys/ResourceManager.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const sys::ResourceManager::ByteArray blob(data, data + size);
    sys::ResourceManager::ResourceMap     rsrc_map;
    try
    {
        sys::ResourceManager::parse_blob(rsrc_map, blob, "apic2");
    }
    catch (const std::runtime_error&)
    {
    }
    for (auto& entry : rsrc_map)
    {
        try
        {
            sys::ResourceManager::apic_little_to_big_endian(entry.second);
        }
        catch (const std::runtime_error&)
        {
        }
    }
    sys::ResourceManager::ByteArray pic(blob);
    try
    {
        sys::ResourceManager::apic_little_to_big_endian(pic);
    }
    catch (const std::runtime_error&)
    {
    }
    return 0;
}
