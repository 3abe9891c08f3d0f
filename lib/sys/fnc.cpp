#include "sys/fnc.h"

#include "basic/LocaleC.h"
#include "zel/sys/ThreadMgr.h"
#include "zel/sys/TimerFine.h"

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>

extern char** environ;

namespace sys
{

namespace
{

std::atomic<UrlOpenerFnc> url_opener{nullptr};

int open_url_xdg(const char* url_ptr)
{
    char      prog[] = "xdg-open";
    char*     argv[] = {prog, const_cast<char*>(url_ptr), nullptr};
    pid_t     pid    = 0;
    const int err    = ::posix_spawnp(&pid, prog, nullptr, nullptr, argv, environ);
    if (err != 0) { return err; }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
    {
        if (errno != EINTR) { return errno; }
    }
    if (WIFEXITED(status)) { return WEXITSTATUS(status); }
    return -1;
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
