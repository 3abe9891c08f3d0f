#pragma once

#include <cstring>

namespace mppi
{

// The four bytes that name the plug-in inside the state image's identifier chunk.
class ChunkPluginId
{
public:
    static constexpr unsigned char _id_plugin_id[4] = {'P', 'I', 'I', 'D'};  // the chunk's id

    ChunkPluginId()          = default;
    virtual ~ChunkPluginId() = default;

    // Exactly four bytes, whatever the source holds: callers pass a four-character code.
    void set_name(const unsigned char* name_ptr) noexcept { std::memcpy(_name, name_ptr, 4); }
    const unsigned char* get_name() const noexcept { return _name; }

private:
    unsigned char _name[4] = {0, 0, 0, 0};
};

}  // namespace mppi
