#pragma once

#include "support/TempDir.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tvx::test
{

// Puts a stand-in "zenity" first on PATH and a display in the environment while it lives. The
// stand-in records the arguments of every run, then runs the test's script (a /bin/sh text).
// Without the program, PATH holds only an empty folder: no zenity anywhere.
class FakeZenity
{
public:
    explicit FakeZenity(const std::string& script, bool installed_flag = true)
    {
        save("PATH", _old_path, _had_path);
        save("DISPLAY", _old_display, _had_display);
        if (installed_flag)
        {
            const std::string prog = _dir.get_path() + "/zenity";
            // Each run: its number of arguments, then each argument, all ended by a zero byte.
            write_file(prog, "#!/bin/sh\n"
                             "{ printf '%s\\0' \"$#\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; "
                             "done; } >> \"$0.args\"\n" +
                                 script);
            ::chmod(prog.c_str(), 0755);
            ::setenv("PATH", (_dir.get_path() + ":" + _old_path).c_str(), 1);
        }
        else { ::setenv("PATH", _dir.get_path().c_str(), 1); }
        ::setenv("DISPLAY", ":99", 1);
    }
    ~FakeZenity()
    {
        restore("PATH", _old_path, _had_path);
        restore("DISPLAY", _old_display, _had_display);
    }
    FakeZenity(const FakeZenity&)            = delete;
    FakeZenity& operator=(const FakeZenity&) = delete;

    const std::string& get_dir() const { return _dir.get_path(); }

    // The arguments of each run so far, program name left out.
    std::vector<std::vector<std::string>> get_runs() const
    {
        const std::string                     txt = read_file(_dir.get_path() + "/zenity.args");
        std::vector<std::vector<std::string>> runs;
        size_t                                pos  = 0;
        const auto                            next = [&](std::string& field)
        {
            const size_t end = txt.find('\0', pos);
            if (end == std::string::npos) { return false; }
            field = txt.substr(pos, end - pos);
            pos   = end + 1;
            return true;
        };
        std::string count;
        while (next(count))
        {
            std::vector<std::string> args(size_t(std::atoi(count.c_str())));
            for (std::string& a : args) { next(a); }
            runs.push_back(args);
        }
        return runs;
    }

private:
    static void save(const char* name_0, std::string& value, bool& had_flag)
    {
        const char* v_0 = std::getenv(name_0);
        had_flag        = (v_0 != nullptr);
        value           = had_flag ? v_0 : "";
    }
    static void restore(const char* name_0, const std::string& value, bool had_flag)
    {
        if (had_flag) { ::setenv(name_0, value.c_str(), 1); }
        else { ::unsetenv(name_0); }
    }

    TempDir     _dir{"tvx_zenity"};
    std::string _old_path;
    std::string _old_display;
    bool        _had_path    = false;
    bool        _had_display = false;
};

}  // namespace tvx::test
