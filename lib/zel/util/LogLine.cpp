/*
 * Fills and copies log records whose texts live in fixed arrays inside the object, so storing one
 * allocates no memory.
 */
#include "zel/util/LogLine.h"

#include <cstring>

namespace zel::util
{

namespace
{

void copy_txt(char (&dst)[LogLine::TXT_LEN], const char* src_ptr) noexcept
{
    if (src_ptr == nullptr) { src_ptr = ""; }
    // The search is bounded, so at most 1023 bytes are read and the terminator fits.
    size_t n = ::strnlen(src_ptr, LogLine::TXT_LEN - 1);
    std::memcpy(dst, src_ptr, n);
    dst[n] = '\0';
}

}  // namespace

LogLine::LogLine(const LogLine& other) noexcept { *this = other; }

LogLine& LogLine::operator=(const LogLine& other) noexcept
{
    // Self-assignment would make memcpy() copy a text onto itself, which it does not allow.
    if (this != &other)
    {
        set_log(other._ord, other._date, other._msg, other._scope, other._line_nbr);
    }
    return *this;
}

void LogLine::set_log(long ord, double date, const char* msg_ptr, const char* scope_ptr,
                      long line_nbr) noexcept
{
    _ord      = ord;
    _date     = date;
    _line_nbr = line_nbr;
    copy_txt(_msg, msg_ptr);
    copy_txt(_scope, scope_ptr);
}

}  // namespace zel::util
