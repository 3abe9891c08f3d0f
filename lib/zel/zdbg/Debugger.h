/*
 * Defines the severity numbers used by the log; they also index the name table, so both must keep
 * the same order.
 */
#pragma once

#include <cstdint>

namespace zel::zdbg
{

class Debugger
{
public:
    enum Level : int32_t
    {
        Level_OOPS    = 0,
        Level_PANIC   = 1,
        Level_ERROR   = 2,
        Level_WARNING = 3,
        Level_INFO    = 4,
        Level_DEBUG   = 5,
        Level_ASSERT  = 6
    };

    // "OOPS" for any value outside 0..6.
    static const char* get_level_name(int32_t level) noexcept;
};

}  // namespace zel::zdbg
