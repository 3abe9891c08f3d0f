#pragma once

#include <cstdint>
#include <map>
#include <string>

// Keys for sample file paths: the CRC of the lower-cased path, moved to the next free key on a
// collision, so a path gets the same key in every run unless a collision moved it. Main thread.
class DbPath
{
public:
    virtual ~DbPath() = default;

    // The key of path (lower-cased), made when new. Throws std::runtime_error
    // "DbPath::make_key(): No room." when all 2^32 keys are taken.
    unsigned long make_key(const char* path_0);
    // The stored path of key becomes path (lower-cased); an unknown key changes nothing.
    void update_path(unsigned long key, const char* path_0);
    void clear() noexcept { _path_map.clear(); }

    // CRC-32 over the bytes, starting at 0, no final inversion: "" gives 0, "abc" 0xCA6598D0.
    std::uint32_t create_key_from_pathname(const std::string& path) const noexcept;

    long get_nbr_keys() const noexcept { return long(_path_map.size()); }
    // The stored path of key, or null.
    const std::string* find_path(unsigned long key) const;

private:
    std::map<std::uint32_t, std::string> _path_map;  // key -> lower-cased portable path
};
