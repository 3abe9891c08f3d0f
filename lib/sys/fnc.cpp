#include "sys/fnc.h"

#include "basic/LocaleC.h"
#include "zel/sys/ThreadMgr.h"
#include "zel/sys/TimerFine.h"
#include "zel/zdbg/LogCall.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <mutex>

extern char** environ;

namespace sys
{

namespace
{

std::atomic<UrlOpenerFnc> url_opener{nullptr};

// Openers started and not reaped yet: nobody waits for them, reap_url_openers collects them.
constexpr int MAX_OPENERS = 16;
std::mutex    opener_mutex;
pid_t         opener_arr[MAX_OPENERS] = {};
int           nbr_openers             = 0;

void reap_openers_locked() noexcept
{
    int kept = 0;
    for (int i = 0; i < nbr_openers; ++i)
    {
        int   status = 0;
        pid_t ret    = 0;
        do {
            ret = ::waitpid(opener_arr[i], &status, WNOHANG);
        } while (ret < 0 && errno == EINTR);
        // 0: still running. Otherwise gone: reaped here, or by the host (ECHILD).
        if (ret == 0) { opener_arr[kept++] = opener_arr[i]; }
    }
    nbr_openers = kept;
}

int open_url_xdg(const char* url_ptr)
{
    const std::lock_guard<std::mutex> lock(opener_mutex);
    reap_openers_locked();
    if (nbr_openers >= MAX_OPENERS)
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_WARNING,
                             "open_url: %1% openers still running, %2% not opened", MAX_OPENERS,
                             url_ptr);
        return EAGAIN;
    }
    char      prog[] = "xdg-open";
    char*     argv[] = {prog, const_cast<char*>(url_ptr), nullptr};
    pid_t pid = 0;
    // The opener (or the browser it becomes) outlives this call: it keeps none of the host's
    // input and output, where a host program may talk to its caller.
    posix_spawn_file_actions_t actions;
    int                        err = ::posix_spawn_file_actions_init(&actions);
    if (err == 0)
    {
        err = ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (err == 0)
        {
            err = ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        }
        if (err == 0) { err = ::posix_spawnp(&pid, prog, &actions, nullptr, argv, environ); }
        ::posix_spawn_file_actions_destroy(&actions);
    }
    if (err != 0)
    {
        if (err == ENOENT)
        {
            zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                                 "open_url: no program \"%1%\" found, %2% not opened", prog,
                                 url_ptr);
        }
        else
        {
            zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                                 "open_url: cannot start %1%, err = %2%, %3% not opened", prog, err,
                                 url_ptr);
        }
        return err;
    }
    // An opener may wait for the browser to end: the GUI thread never waits for it.
    opener_arr[nbr_openers++] = pid;
    return 0;
}

}  // namespace

void set_time_source(TimeSourceFnc fnc_ptr) noexcept
{
    zel::sys::TimerFine::set_time_source(fnc_ptr);  // one clock for the whole program
}

double get_time_stamp() noexcept
{
    const uint64_t ns = zel::sys::TimerFine::read_ns();
    const uint32_t hi = uint32_t(ns >> 32);
    const uint32_t lo = uint32_t(ns);
    return (double(hi) * 4294967296.0 + double(lo)) * 1e-9;
}

uint32_t conv_sleep_time_to_us(float seconds) noexcept
{
    return zel::sys::ThreadMgr::conv_sleep_time(double(seconds));
}

void sleep(float seconds) noexcept { zel::sys::ThreadMgr::sleep(double(seconds)); }

void set_url_opener(UrlOpenerFnc fnc_ptr) noexcept
{
    url_opener.store(fnc_ptr, std::memory_order_release);
}

void reap_url_openers() noexcept
{
    const std::lock_guard<std::mutex> lock(opener_mutex);
    reap_openers_locked();
}

int open_url(const char* url_ptr) noexcept
{
    if (url_ptr == nullptr) { return -50; }
    const UrlOpenerFnc fnc_ptr = url_opener.load(std::memory_order_acquire);
    return (fnc_ptr != nullptr) ? fnc_ptr(url_ptr) : open_url_xdg(url_ptr);
}

void print_system_error(char buf_ptr[], int32_t err) noexcept
{
    basic::snprintf_c(buf_ptr, PRINT_SYSTEM_ERROR_LEN, "erreur macintosh numero %d", int(err));
}

void print_debug_msg(const char* txt_ptr) noexcept { (void)txt_ptr; }

}  // namespace sys
