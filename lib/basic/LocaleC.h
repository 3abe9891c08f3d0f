#pragma once

// Number text in the "C" locale whatever the host process has set (a host may well use ',' as
// the decimal mark). Each call switches the calling thread to a cached "C" locale for its
// duration only; no other thread is affected. Never pass outside text as the format.

#include <cstdarg>
#include <cstddef>

namespace basic
{

// Switches the current thread to the "C" locale while it lives.
class LocaleCScope
{
public:
    LocaleCScope() noexcept;
    ~LocaleCScope() noexcept;
    LocaleCScope(const LocaleCScope&)            = delete;
    LocaleCScope& operator=(const LocaleCScope&) = delete;

private:
    void* _prev_loc = nullptr;  // locale_t of the thread before
};

int snprintf_c(char* dst_ptr, std::size_t size, const char* format_ptr, ...) noexcept
    __attribute__((format(printf, 3, 4)));
int vsnprintf_c(char* dst_ptr, std::size_t size, const char* format_ptr, va_list args) noexcept
    __attribute__((format(printf, 3, 0)));
int sscanf_c(const char* txt_ptr, const char* format_ptr, ...) noexcept
    __attribute__((format(scanf, 2, 3)));

double strtod_c(const char* txt_ptr, char** end_ptr_ptr) noexcept;
float  strtof_c(const char* txt_ptr, char** end_ptr_ptr) noexcept;

}  // namespace basic
