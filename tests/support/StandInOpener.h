#pragma once

#include "support/TempDir.h"
#include "sys/fnc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace tvx::test
{

// A private PATH that holds only the test's own folder while it lives, with a stand-in
// "xdg-open" in it, or nothing (no opener anywhere). The stand-in writes where each of its open
// descriptors leads, its process id, then the address it was given, and waits until released
// (10 s at most), as an opener that waits for the browser does. The real opener is restored as the
// launcher; the destructor releases the stand-in and restores PATH.
class StandInOpener
{
public:
    explicit StandInOpener(bool installed_flag = true)
    {
        if (const char* old_0 = std::getenv("PATH"))
        {
            _old_path = old_0;
            _had_flag = true;
        }
        if (installed_flag)
        {
            const std::string prog = _dir.get_path() + "/xdg-open";
            write_file(prog, "#!/bin/sh\n"
                             "PATH=/usr/bin:/bin\n"
                             "for f in /proc/$$/fd/*; do readlink \"$f\"; done > \"$0.fds\"\n"
                             "echo $$ > \"$0.pid.tmp\" && mv \"$0.pid.tmp\" \"$0.pid\"\n"
                             "printf '%s' \"$1\" > \"$0.url.tmp\" && mv \"$0.url.tmp\" \"$0.url\"\n"
                             "i=0\n"
                             "while [ ! -e \"$0.go\" ] && [ $i -lt 1000 ]; do\n"
                             "    sleep 0.01; i=$((i + 1))\n"
                             "done\n");
            ::chmod(prog.c_str(), 0755);
        }
        ::setenv("PATH", _dir.get_path().c_str(), 1);
        sys::set_url_opener(nullptr);
    }
    ~StandInOpener()
    {
        // Ended and collected before its folder goes.
        release();
        const std::string pid_txt = read_file(path("pid"));
        if (!pid_txt.empty()) { wait_gone(pid_t(std::atol(pid_txt.c_str()))); }
        if (_had_flag) { ::setenv("PATH", _old_path.c_str(), 1); }
        else { ::unsetenv("PATH"); }
    }
    StandInOpener(const StandInOpener&)            = delete;
    StandInOpener& operator=(const StandInOpener&) = delete;

    // Lets the stand-in end.
    void release() { write_file(path("go"), ""); }

    // The stand-in's process once it has written it, else 0; waits 10 s at most.
    pid_t wait_pid() const
    {
        for (int k = 0; k < 1000; ++k)
        {
            if (exists(path("pid"))) { return pid_t(std::atol(read_file(path("pid")).c_str())); }
            ::usleep(10000);
        }
        return 0;
    }
    // The address the stand-in was given; empty when it never wrote it (10 s at most).
    std::string wait_url() const
    {
        for (int k = 0; k < 1000; ++k)
        {
            if (exists(path("url"))) { return read_file(path("url")); }
            ::usleep(10000);
        }
        return "";
    }

    // Where the stand-in's descriptors led, one a line; read once it has written the address.
    std::string read_fds() const { return read_file(path("fds")); }

    // Whether the process still runs: there and not a zombie.
    static bool is_running(pid_t pid)
    {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string   stat;
        if (pid <= 0 || !std::getline(in, stat)) { return false; }
        const size_t close = stat.rfind(')');
        return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
    }
    // Whether the process is gone altogether: ended and reaped, so no zombie of it stays. Calls
    // collect meanwhile (by default the reaping the editor's timer does); waits 10 s at most.
    static bool wait_gone(pid_t pid, const std::function<void()>& collect = &sys::reap_url_openers)
    {
        for (int k = 0; k < 1000; ++k)
        {
            collect();
            if (::kill(pid, 0) != 0 && errno == ESRCH) { return true; }
            ::usleep(10000);
        }
        return false;
    }

private:
    std::string path(const char* ext_0) const { return _dir.get_path() + "/xdg-open." + ext_0; }
    static bool exists(const std::string& p)
    {
        struct stat st = {};
        return ::stat(p.c_str(), &st) == 0;
    }

    TempDir     _dir{"tvx_opener"};
    std::string _old_path;
    bool        _had_flag = false;
};

}  // namespace tvx::test
