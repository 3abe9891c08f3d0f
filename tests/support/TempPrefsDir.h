#pragma once

#include "support/TempDir.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace tvx::test
{

// Moves the user's Preferences folder (XDG_CONFIG_HOME) to a fresh empty folder while it lives,
// so that key-store tests neither see nor change the user's keys. The old value comes back at
// the end.
class TempPrefsDir
{
public:
    TempPrefsDir()
    {
        const char* old_ptr = std::getenv("XDG_CONFIG_HOME");
        _had_old_flag       = (old_ptr != nullptr);
        if (_had_old_flag) { _old = old_ptr; }
        _prefs = _dir.get_path() + "/prefs";
        ::mkdir(_prefs.c_str(), 0700);
        ::setenv("XDG_CONFIG_HOME", _prefs.c_str(), 1);
    }
    ~TempPrefsDir()
    {
        if (_had_old_flag) { ::setenv("XDG_CONFIG_HOME", _old.c_str(), 1); }
        else { ::unsetenv("XDG_CONFIG_HOME"); }
    }
    TempPrefsDir(const TempPrefsDir&)            = delete;
    TempPrefsDir& operator=(const TempPrefsDir&) = delete;

    // The Preferences folder, and the temporary folder that holds it.
    const std::string& get_prefs_path() const noexcept { return _prefs; }
    const std::string& get_dir_path() const noexcept { return _dir.get_path(); }

private:
    TempDir     _dir;
    std::string _prefs;
    std::string _old;
    bool        _had_old_flag = false;
};

}  // namespace tvx::test
