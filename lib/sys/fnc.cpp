#include "sys/fnc.h"

#include "basic/LocaleC.h"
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

std::atomic<TimeSourceFnc> time_source{nullptr};
std::atomic<UrlOpenerFnc>  url_opener{nullptr};

uint64_t read_system_clock() noexcept
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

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
    time_source.store(fnc_ptr, std::memory_order_release);
    zel::sys::TimerFine::set_time_source(fnc_ptr);  // one clock for the whole program
}

double get_time_stamp() noexcept
{
    const TimeSourceFnc fnc_ptr = time_source.load(std::memory_order_acquire);
    const uint64_t      ns      = (fnc_ptr != nullptr) ? fnc_ptr() : read_system_clock();
    const uint32_t      hi      = uint32_t(ns >> 32);
    const uint32_t      lo      = uint32_t(ns);
    return (double(hi) * 4294967296.0 + double(lo)) * 1e-9;
}

uint32_t conv_sleep_time_to_us(float seconds) noexcept
{
    const double us = double(seconds) * 1e6;
    if (!(us > 0)) { return 0; }
    return (us >= 4294967295.0) ? 4294967295u : uint32_t(us);
}

void sleep(float seconds) noexcept
{
    const uint32_t count = conv_sleep_time_to_us(seconds);
    if (count == 0) { return; }
    // usleep refuses a million or more on some systems: go through nanosleep.
    timespec req{time_t(count / 1000000u), long(count % 1000000u) * 1000};
    while (::nanosleep(&req, &req) != 0 && errno == EINTR) {}
}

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
