#pragma once

#include <cstddef>

namespace host
{

// The memory a process may still take without pushing others out, about: what the system says is
// available (MemAvailable) and the free swap. SIZE_MAX when it cannot say.
size_t get_available_memory();

}  // namespace host
