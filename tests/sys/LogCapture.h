/*
 * Stores log calls as pairs of level and text, through a static callback set by the constructor.
 * The constructor empties the list first, so records of an earlier object do not count.
 */
#pragma once

#include "sys/log_fnc.h"

#include <string>
#include <utility>
#include <vector>

namespace tvx::test
{

// Collects the records of lib/sys while it lives. One at a time.
class LogCapture
{
public:
    using Record = std::pair<int, std::string>;

    LogCapture()
    {
        use_list().clear();
        sys::set_log_tap(&tap);
    }
    ~LogCapture() { sys::set_log_tap(nullptr); }
    LogCapture(const LogCapture&)            = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Record>& get_list() const { return use_list(); }
    // Matches the level and the whole text, not a part of it.
    bool                       has(int level, const std::string& txt) const
    {
        for (const Record& r : use_list())
        {
            if (r.first == level && r.second == txt) { return true; }
        }
        return false;
    }

private:
    // Shared by all objects, because tap() is static and has no object to reach.
    static std::vector<Record>& use_list()
    {
        static std::vector<Record> list;
        return list;
    }
    static void tap(sys::LogLevel level, const char* txt_ptr)
    {
        use_list().emplace_back(int(level), txt_ptr);
    }
};

}  // namespace tvx::test
