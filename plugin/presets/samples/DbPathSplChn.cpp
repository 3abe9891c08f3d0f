/*
 * Gives each pair of path and channel selector a signed 32-bit id, on top of the path database. A
 * path becomes a path key first, then the pair is looked up or given an id from its CRC, so ids
 * stay valid only as long as the path keys they refer to.
 */
#include "presets/samples/DbPathSplChn.h"

#include "basic/Crc32.h"

#include <stdexcept>

long DbPathSplChn::make_key(const char* path_0, int chn)
{
    const KeyData data{std::uint32_t(_path_db.make_key(path_0)), chn};
    for (const auto& [id, stored] : _id_map)
    {
        if (stored == data) { return id; }
    }

    // Probed unsigned, stored signed: a CRC of 0xFFFFFFFE becomes id -2, and the step after -1 is
    // 0.
    std::uint32_t id = create_key_from_info(data);
    for (std::uint64_t nbr = 0; _id_map.count(std::int32_t(id)) != 0; ++id)
    {
        if (++nbr >= (std::uint64_t(1) << 32))
        {
            throw std::runtime_error("DbPathSplChn::make_key(): No room.");
        }
    }
    _id_map.emplace(std::int32_t(id), data);
    return std::int32_t(id);
}

void DbPathSplChn::update_path(long id, const char* path_0, int /*chn*/)
{
    const KeyData* data_ptr = find_id(id);
    // The path entry is shared, so the ids of the file's other channels follow it too.
    if (data_ptr != nullptr) { _path_db.update_path(data_ptr->_path_key, path_0); }
}

void DbPathSplChn::clear() noexcept
{
    _id_map.clear();
    _path_db.clear();
}

std::uint32_t DbPathSplChn::create_key_from_info(const KeyData& data) const noexcept
{
    const std::uint32_t chn    = std::uint32_t(data._chn);
    // Path key 0xCA6598D0 with channel 1 gives D0 98 65 CA 01 00 00 00 on any machine, whatever
    // its byte order.
    const std::uint8_t  img[8] = {std::uint8_t(data._path_key),
                                  std::uint8_t(data._path_key >> 8),
                                  std::uint8_t(data._path_key >> 16),
                                  std::uint8_t(data._path_key >> 24),
                                  std::uint8_t(chn),
                                  std::uint8_t(chn >> 8),
                                  std::uint8_t(chn >> 16),
                                  std::uint8_t(chn >> 24)};
    return basic::Crc32::update(0, img, sizeof(img));
}

const DbPathSplChn::KeyData* DbPathSplChn::find_id(long id) const
{
    if (id < INT32_MIN || id > INT32_MAX) { return nullptr; }
    const auto it = _id_map.find(std::int32_t(id));
    return (it != _id_map.end()) ? &it->second : nullptr;
}
