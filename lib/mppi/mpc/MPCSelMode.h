#pragma once

#include <cstdint>

namespace mppi
{

// The editor's MPC selection mode: 1 makes selecting a parameter also select its MIDI-control
// group. Read and written directly by its users.
class MPCSelMode
{
public:
    virtual ~MPCSelMode() = default;

    int32_t _mode = 1;
};

}  // namespace mppi
