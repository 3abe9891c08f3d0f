#pragma once

#include "zel/zdbg/LogCall.h"

#include <exception>

namespace mppi::rtas_log
{

// The adapter's records. At the host boundary a record that cannot be written (out of memory)
// is dropped: nothing of it may reach the host.
template <typename... Args>
void write(zel::zdbg::Debugger::Level level, zel::zdbg::LogFmt fmt, const Args&... args) noexcept
{
    try
    {
        zel::zdbg::log_write(level, fmt, args...);
    }
    catch (...)
    {
    }
}

template <typename... Args> void info(zel::zdbg::LogFmt fmt, const Args&... args) noexcept
{
    write(zel::zdbg::Debugger::Level_INFO, fmt, args...);
}

template <typename... Args> void error(zel::zdbg::LogFmt fmt, const Args&... args) noexcept
{
    write(zel::zdbg::Debugger::Level_ERROR, fmt, args...);
}

// Runs body; a std::exception is logged with std_fmt and its text, anything else with other_fmt,
// both at ERROR. True when body ran to its end.
template <typename F>
bool run_guarded(zel::zdbg::LogFmt std_fmt, zel::zdbg::LogFmt other_fmt, F&& body) noexcept
{
    try
    {
        body();
        return true;
    }
    catch (const std::exception& e)
    {
        error(std_fmt, e.what());
    }
    catch (...)
    {
        error(other_fmt);
    }
    return false;
}

}  // namespace mppi::rtas_log
