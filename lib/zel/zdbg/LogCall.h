#pragma once

#include "zel/txt/out/PrintNa.h"
#include "zel/zdbg/Debugger.h"

#include <type_traits>
#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace zel::zdbg
{

// A log format with the place of the call, taken where the format is written: source file,
// function signature (where the library can give it; the bare name otherwise) and line.
class LogFmt
{
public:
#if defined(__cpp_lib_source_location)
    LogFmt(const char* fmt_ptr, std::source_location loc = std::source_location::current()) noexcept
        : _fmt_ptr(fmt_ptr), _file_ptr(loc.file_name()), _fnc_ptr(loc.function_name()),
          _line(long(loc.line()))
    {
    }
#else
    LogFmt(const char* fmt_ptr, const char* file_ptr = __builtin_FILE(),
           const char* fnc_ptr = __builtin_FUNCTION(), int line = __builtin_LINE()) noexcept
        : _fmt_ptr(fmt_ptr), _file_ptr(file_ptr), _fnc_ptr(fnc_ptr), _line(line)
    {
    }
#endif

    const char* _fmt_ptr;
    const char* _file_ptr;
    const char* _fnc_ptr;
    long        _line;
};

// Formats the text into a 1023-character buffer and writes the record with the source file
// (followed by ", " and the build date), the function signature and the line, as every log call
// of the system does. Floating-point values that are not finite print as "nan" or "inf".
// log_write_cache allocates nothing and takes no lock unless the log cache is full. [any]
template <typename... Args> void log_write(Debugger::Level level, LogFmt fmt, const Args&... args);
template <typename... Args>
void log_write_cache(Debugger::Level level, LogFmt fmt, const Args&... args);

namespace detail
{

void log_send(bool cache_flag, Debugger::Level level, const char* txt_ptr, const LogFmt& fmt);

template <typename T> void log_arg(txt::out::PrintInterface& p, const T& val)
{
    if constexpr (std::is_floating_point_v<T>) { p.arg_guard(double(val)); }
    else if constexpr (std::is_enum_v<T>) { p.arg(static_cast<long long>(val)); }
    else { p.arg(val); }
}

template <typename... Args>
void log_format(bool cache_flag, Debugger::Level level, const LogFmt& fmt, const Args&... args)
{
    char              buf[1024];
    txt::out::PrintNa p(buf, 1023);
    buf[0] = '\0';
    p.print(fmt._fmt_ptr);
    (log_arg(p, args), ...);
    log_send(cache_flag, level, buf, fmt);
}

}  // namespace detail

template <typename... Args> void log_write(Debugger::Level level, LogFmt fmt, const Args&... args)
{
    detail::log_format(false, level, fmt, args...);
}

template <typename... Args>
void log_write_cache(Debugger::Level level, LogFmt fmt, const Args&... args)
{
    detail::log_format(true, level, fmt, args...);
}

}  // namespace zel::zdbg
