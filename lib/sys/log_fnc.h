#pragma once

#include "zel/txt/out/PrintNa.h"

#include <string>

namespace sys
{

enum LogLevel
{
    LogLevel_PANIC   = 1,
    LogLevel_ERROR   = 2,
    LogLevel_WARNING = 3,
    LogLevel_INFO    = 4
};

// A log format and the place of the call that gives it.
struct LogFormat
{
    LogFormat(const char* format_ptr, const char* file_ptr = __builtin_FILE(),
              const char* func_ptr = __builtin_FUNCTION(), int line = __builtin_LINE()) noexcept
        : _format_ptr(format_ptr), _file_ptr(file_ptr), _func_ptr(func_ptr), _line(line)
    {
    }
    const char* _format_ptr;
    const char* _file_ptr;
    const char* _func_ptr;
    int         _line;
};

namespace detail
{

inline const char*             log_arg(const std::string& txt) noexcept { return txt.c_str(); }
template <typename T> const T& log_arg(const T& val) noexcept { return val; }

void log_write(LogLevel level, const char* txt_ptr, const LogFormat& format, const char* date_ptr);

}  // namespace detail

// Tests see every record of this library as well (level and text); nullptr stops that.
using LogTapFnc = void (*)(LogLevel level, const char* txt_ptr);
void set_log_tap(LogTapFnc fnc_ptr) noexcept;

// Formats with numbered placeholders into a fixed buffer and writes one debug-log record.
template <typename... T> void log_msg(LogLevel level, LogFormat format, const T&... args)
{
    char                   txt[1023 + 1];
    zel::txt::out::PrintNa prt(txt, 1023);
    if constexpr (sizeof...(T) == 0) { prt.print("%1%").arg(format._format_ptr); }
    else { (prt.print(format._format_ptr), ..., prt.arg(detail::log_arg(args))); }
    detail::log_write(level, txt, format, __DATE__);
}

}  // namespace sys
