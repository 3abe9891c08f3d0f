#pragma once

#include <cstdint>

namespace mppi
{

// What the morpher tells its background part.
enum PMorpherBkgMsg : int32_t
{
    PMorpherBkgMsg_STARTED = 0,
    PMorpherBkgMsg_ENDED   = 1  // finished or stopped
};

}  // namespace mppi
