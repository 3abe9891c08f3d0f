/*
 * Turns a log level number into its fixed text by indexing a table laid out in level order.
 */
#include "zel/zdbg/Debugger.h"

namespace zel::zdbg
{

const char* Debugger::get_level_name(int32_t level) noexcept
{
    static const char* const name_arr[] = {"OOPS", "PANIC", "ERROR", "WARNING",
                                           "INFO", "DEBUG", "ASSERT"};
    return (level >= 0 && level <= 6) ? name_arr[level] : name_arr[0];
}

}  // namespace zel::zdbg
