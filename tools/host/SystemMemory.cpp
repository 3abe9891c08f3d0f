/*
 * Adds the MemAvailable and SwapFree lines of /proc/meminfo and converts kB to bytes, answering
 * SIZE_MAX if the file cannot be opened or lacks MemAvailable.
 */
#include "SystemMemory.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace host
{

size_t get_available_memory()
{
    FILE* f = std::fopen("/proc/meminfo", "r");
    if (f == nullptr) { return SIZE_MAX; }
    unsigned long long avail_kb = 0;
    unsigned long long swap_kb  = 0;
    bool               found    = false;
    char               line[256];
    while (std::fgets(line, sizeof(line), f) != nullptr)
    {
        unsigned long long kb = 0;
        if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1)
        {
            avail_kb = kb;
            found    = true;
        }
        else if (std::sscanf(line, "SwapFree: %llu kB", &kb) == 1) { swap_kb = kb; }
    }
    std::fclose(f);
    // A missing SwapFree line merely counts as no swap.
    if (!found) { return SIZE_MAX; }
    const unsigned long long kb = avail_kb + swap_kb;
    // Where size_t is 32 bits, 4 GB or more would wrap, so the result stops at SIZE_MAX.
    return (kb > SIZE_MAX / 1024) ? SIZE_MAX : size_t(kb) * 1024;
}

}  // namespace host
