#pragma once

#include <cstdint>

namespace sys
{

// Nanoseconds since system start-up. Tests install a manual clock; nullptr restores the system
// clock. Every time stamp of the program follows it.
using TimeSourceFnc = uint64_t (*)();
void set_time_source(TimeSourceFnc fnc_ptr) noexcept;

// Seconds since system start-up, monotonic. [any]
double get_time_stamp() noexcept;

// Suspends the caller for conv_sleep_time_to_us(seconds) microseconds.
void sleep(float seconds) noexcept;

// seconds * 1e6, saturated to 0 .. 4294967295 (NaN gives 0).
uint32_t conv_sleep_time_to_us(float seconds) noexcept;

// Opens the address in the user's default browser (xdg-open, no shell) without waiting for the
// opener: 0 once it started, else the launcher's error (ENOENT: no xdg-open on PATH; logged);
// -50 for a null address.
int open_url(const char* url_ptr) noexcept;
// Collects the openers that have ended, without waiting; the editor's timer calls it. [any]
void reap_url_openers() noexcept;

// Tests replace the launcher so that no browser starts; nullptr restores xdg-open.
using UrlOpenerFnc = int (*)(const char* url_ptr);
void set_url_opener(UrlOpenerFnc fnc_ptr) noexcept;

// Writes "erreur macintosh numero <err>" into buf_ptr, which holds at least
// PRINT_SYSTEM_ERROR_LEN bytes.
inline constexpr int PRINT_SYSTEM_ERROR_LEN = 36;
void                 print_system_error(char buf_ptr[], int32_t err) noexcept;

void print_debug_msg(const char* txt_ptr) noexcept;

}  // namespace sys
