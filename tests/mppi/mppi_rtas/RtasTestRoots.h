#pragma once

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace tvx::test
{

// Every folder root the plug-in may look at (state with its Logs folder, preferences, caches,
// home, local Library, local plug-ins) moved into one temporary folder while it lives; the
// process's old values come back at the end. env() gives the same roots to a program.
class RtasTestRoots
{
public:
    struct Options
    {
        bool make_logs    = true;
        bool make_plugins = true;
    };

    RtasTestRoots() : RtasTestRoots(Options{}) {}
    explicit RtasTestRoots(Options opt)
    {
        const std::string& base = _dir.get_path();
        for (const char* sub : {"/state", "/config", "/cache", "/home", "/lib"})
        {
            ::mkdir((base + sub).c_str(), 0700);
        }
        if (opt.make_logs) { ::mkdir(get_logs().c_str(), 0700); }
        if (opt.make_plugins) { ::mkdir(get_plugins().c_str(), 0700); }
        _vars = {{"XDG_STATE_HOME", base + "/state"},  {"XDG_CONFIG_HOME", base + "/config"},
                 {"XDG_CACHE_HOME", base + "/cache"},  {"HOME", base + "/home"},
                 {"TVX_LOCAL_LIBRARY", base + "/lib"}, {"TVX_LOCAL_PLUGINS", get_plugins()}};
        for (const auto& [name, val] : _vars)
        {
            const char* old_ptr = std::getenv(name.c_str());
            _old.push_back({old_ptr != nullptr, (old_ptr != nullptr) ? old_ptr : ""});
            ::setenv(name.c_str(), val.c_str(), 1);
        }
    }
    ~RtasTestRoots()
    {
        // The log file of a start-up made here goes with the folder.
        zel::util::LogMgr::use_instance().close_file();
        for (size_t i = 0; i < _vars.size(); ++i)
        {
            if (_old[i].first) { ::setenv(_vars[i].first.c_str(), _old[i].second.c_str(), 1); }
            else { ::unsetenv(_vars[i].first.c_str()); }
        }
    }
    RtasTestRoots(const RtasTestRoots&)            = delete;
    RtasTestRoots& operator=(const RtasTestRoots&) = delete;

    const std::string& get_path() const noexcept { return _dir.get_path(); }
    std::string        get_logs() const { return _dir.get_path() + "/state/log"; }
    std::string get_log_file() const { return get_logs() + "/Vantrel TessaronVX RTAS.log.txt"; }
    std::string get_plugins() const { return _dir.get_path() + "/plugins"; }
    std::string get_library() const { return _dir.get_path() + "/lib"; }

    std::vector<std::string> env() const
    {
        std::vector<std::string> e;
        for (const auto& [name, val] : _vars) { e.push_back(name + "=" + val); }
        return e;
    }

private:
    TempDir                                          _dir{"tvx_rtas_test"};
    std::vector<std::pair<std::string, std::string>> _vars;
    std::vector<std::pair<bool, std::string>>        _old;
};

// The text field of each captured record, optionally only those of one level.
inline std::vector<std::string> log_texts(const LogCapture& capture, const char* level_0 = nullptr)
{
    std::vector<std::string> texts;
    for (const std::string& line : capture.get_lines())
    {
        std::vector<std::string> fields;
        size_t                   pos = 0;
        for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', pos))
        {
            fields.push_back(line.substr(pos, tab - pos));
            pos = tab + 1;
        }
        if (fields.size() < 3) { continue; }
        if (level_0 == nullptr || fields[1] == level_0) { texts.push_back(fields[2]); }
    }
    return texts;
}

// Whether expected occurs in texts in this order, other records between them allowed; the
// first missing one otherwise.
inline std::string first_missing_in_order(const std::vector<std::string>& texts,
                                          const std::vector<std::string>& expected)
{
    size_t pos = 0;
    for (const std::string& e : expected)
    {
        while (pos < texts.size() && texts[pos] != e) { ++pos; }
        if (pos == texts.size()) { return e; }
        ++pos;
    }
    return std::string();
}

}  // namespace tvx::test
