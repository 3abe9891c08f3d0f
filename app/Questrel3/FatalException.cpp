/*
 * Keeps both texts in fixed arrays inside the object, so the exception can be copied without
 * allocating memory for them.
 */
#include "Questrel3/FatalException.h"

#include <algorithm>
#include <cstring>

namespace
{

void copy_cut(char (&dst)[FatalException::TXT_LEN], const std::string& src) noexcept
{
    // One byte is kept for the terminator: a text of 1200 bytes gives len 999, and the zero goes
    // into dst[999].
    const size_t len = std::min(src.size(), size_t(FatalException::TXT_LEN - 1));
    std::memcpy(dst, src.data(), len);
    dst[len] = '\0';
}

}  // namespace

FatalException::FatalException(const std::string& error, const std::string& explanation) noexcept
{
    copy_cut(_error_0, error);
    copy_cut(_explanation_0, explanation);
}

FatalException FatalException::cancel(const std::string& error, const std::string& explanation) noexcept
{
    FatalException e(error, explanation);
    e._cancel_flag = true;
    return e;
}
