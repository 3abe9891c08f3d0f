/*
 * Hands the level and text of a log record to one installable tap, or drops the record when there
 * is none.
 */
#include "sys/log_fnc.h"

#include <atomic>

namespace sys
{

namespace
{

std::atomic<LogTapFnc> log_tap{nullptr};

}  // namespace

void set_log_tap(LogTapFnc fnc_ptr) noexcept { log_tap.store(fnc_ptr, std::memory_order_release); }

namespace detail
{

void log_write(LogLevel level, const char* txt_ptr, const LogFormat& format, const char* date_ptr)
{
    (void)format;
    (void)date_ptr;
    // Loaded once, so clearing the tap meanwhile cannot make this call go through null.
    if (const LogTapFnc tap_ptr = log_tap.load(std::memory_order_acquire); tap_ptr != nullptr)
    {
        tap_ptr(level, txt_ptr);
    }
}

}  // namespace detail
}  // namespace sys
