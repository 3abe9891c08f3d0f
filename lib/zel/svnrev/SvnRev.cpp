#include "zel/svnrev/SvnRev.h"

#include <cstdlib>

namespace zel::svnrev
{

namespace
{

bool is_space(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Skips blanks, then a token of non-blanks; false when there is none.
bool skip_token(const char*& p) noexcept
{
    while (is_space(*p)) { ++p; }
    if (*p == '\0') { return false; }
    while (*p != '\0' && !is_space(*p)) { ++p; }
    return true;
}

}  // namespace

SvnRev::SvnRev()
{
    long nbr = -1;
    if (parse(KEYWORD_TEXT, nbr))
    {
        _rev_nbr     = nbr;
        _rev_nbr_str = std::to_string(nbr);
    }
}

bool SvnRev::parse(const char* txt_ptr, long& nbr) noexcept
{
    const char* p = txt_ptr;
    if (!skip_token(p)) { return false; }
    while (is_space(*p)) { ++p; }
    // An integer in decimal, as a scan with "%ld" reads it (locale-independent here).
    const char* start = p;
    if (*p == '+' || *p == '-') { ++p; }
    if (*p < '0' || *p > '9') { return false; }
    char*      end = nullptr;
    const long val = std::strtol(start, &end, 10);
    p              = end;
    if (!skip_token(p)) { return false; }
    nbr = val;
    return true;
}

}  // namespace zel::svnrev
