/*
 * Maps lower-cased paths to 32-bit keys, both ways. A path is first looked for among the stored
 * ones, and only an unknown path gets a key, from its CRC or the next free value.
 */
#include "presets/samples/DbPath.h"

#include "basic/Crc32.h"
#include "basic/fnc.h"

#include <stdexcept>

unsigned long DbPath::make_key(const char* path_0)
{
    // A null path counts as the empty one.
    const std::string path = basic::to_lcase((path_0 != nullptr) ? path_0 : "");
    for (const auto& [key, stored] : _path_map)
    {
        if (stored == path) { return key; }
    }

    // Unsigned, so probing past 0xFFFFFFFF goes on at 0.
    std::uint32_t key = create_key_from_pathname(path);
    // Every key is probed once; the count is 64-bit so that 2^32 probes can be told apart.
    for (std::uint64_t nbr = 0; _path_map.count(key) != 0; ++key)
    {
        if (++nbr >= (std::uint64_t(1) << 32))
        {
            throw std::runtime_error("DbPath::make_key(): No room.");
        }
    }
    _path_map.emplace(key, path);
    return key;
}

void DbPath::update_path(unsigned long key, const char* path_0)
{
    // Where unsigned long has 64 bits, the cast would turn 0x100000005 into key 5 and change
    // another path.
    if (key > 0xFFFFFFFFul) { return; }
    const auto it = _path_map.find(std::uint32_t(key));
    if (it != _path_map.end()) { it->second = basic::to_lcase((path_0 != nullptr) ? path_0 : ""); }
}

std::uint32_t DbPath::create_key_from_pathname(const std::string& path) const noexcept
{
    return basic::Crc32::update(0, reinterpret_cast<const std::uint8_t*>(path.data()), path.size());
}

const std::string* DbPath::find_path(unsigned long key) const
{
    if (key > 0xFFFFFFFFul) { return nullptr; }
    const auto it = _path_map.find(std::uint32_t(key));
    return (it != _path_map.end()) ? &it->second : nullptr;
}
