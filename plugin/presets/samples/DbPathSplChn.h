#pragma once

#include "presets/samples/DbPath.h"

#include <cstdint>
#include <map>

// Sample ids: one per (path, channel selector), so the two channels of one file are two
// samples. Made like the path keys, from the CRC of the pair's 8-byte image. Main thread.
class DbPathSplChn
{
public:
    struct KeyData
    {
        std::uint32_t _path_key = 0;  // a DbPath key
        int           _chn      = 0;  // channel selector

        bool operator==(const KeyData& other) const noexcept = default;
    };

    virtual ~DbPathSplChn() = default;

    // Throws std::runtime_error "DbPathSplChn::make_key(): No room." or the path database's
    // text when no id is left.
    long make_key(const char* path_0, int chn);
    // The path of an existing id becomes path; chn is not used; an unknown id changes nothing.
    void update_path(long id, const char* path_0, int chn);
    void clear() noexcept;

    // CRC over the path key then chn, each 4 bytes little-endian.
    std::uint32_t create_key_from_info(const KeyData& data) const noexcept;

    long           get_nbr_ids() const noexcept { return long(_id_map.size()); }
    const DbPath&  use_path_db() const noexcept { return _path_db; }
    const KeyData* find_id(long id) const;

private:
    std::map<std::int32_t, KeyData> _id_map;
    DbPath                          _path_db;
};
