/*
 * Gives number formatting and parsing a fixed "C" locale. The printf and scanf forms switch the
 * thread's locale through LocaleCScope, while strtod_c and strtof_c hand the cached locale
 * straight to the library call.
 */
#include "basic/LocaleC.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace basic
{

namespace
{

// Created once and kept until exit; newlocale is not called again on any later path.
locale_t use_c_locale() noexcept
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

}  // namespace

LocaleCScope::LocaleCScope() noexcept
{
    const locale_t loc = use_c_locale();
    // If the locale could not be created, _prev_loc stays null, the destructor restores nothing,
    // and the work runs in the thread's current locale.
    if (loc != locale_t(0)) { _prev_loc = uselocale(loc); }
}

LocaleCScope::~LocaleCScope() noexcept
{
    if (_prev_loc != nullptr) { uselocale(static_cast<locale_t>(_prev_loc)); }
}

int vsnprintf_c(char* dst_ptr, std::size_t size, const char* format_ptr, va_list args) noexcept
{
    LocaleCScope scope;
    return std::vsnprintf(dst_ptr, size, format_ptr, args);
}

int snprintf_c(char* dst_ptr, std::size_t size, const char* format_ptr, ...) noexcept
{
    va_list args;
    va_start(args, format_ptr);
    // No scope is needed here, as vsnprintf_c opens its own.
    const int ret_val = vsnprintf_c(dst_ptr, size, format_ptr, args);
    va_end(args);
    return ret_val;
}

int sscanf_c(const char* txt_ptr, const char* format_ptr, ...) noexcept
{
    LocaleCScope scope;
    va_list      args;
    va_start(args, format_ptr);
    const int ret_val = std::vsscanf(txt_ptr, format_ptr, args);
    va_end(args);
    return ret_val;
}

double strtod_c(const char* txt_ptr, char** end_ptr_ptr) noexcept
{
    // The locale is an argument here, so the thread's own setting is not touched.
    return strtod_l(txt_ptr, end_ptr_ptr, use_c_locale());
}

float strtof_c(const char* txt_ptr, char** end_ptr_ptr) noexcept
{
    return strtof_l(txt_ptr, end_ptr_ptr, use_c_locale());
}

}  // namespace basic
