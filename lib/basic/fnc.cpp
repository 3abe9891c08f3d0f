/*
 * Text helpers for names, paths, filters and display: bounded copies, ASCII case-blind comparison,
 * tokenising, wildcard matching, shortening and number or date conversion. The C-string functions
 * walk to the terminator, so their input must have one unless a size bounds the scan. Delimiter
 * sets are plain strings tested by is_delimiter, and case-blind tests fold both sides with
 * to_upper_ascii. No function keeps state between calls.
 */
#include "basic/fnc.h"

#include "basic/LocaleC.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace basic
{

long strncpy_0(char* dst_ptr, const char* src_ptr, long size) noexcept
{
    if (size < 1) { return size; }
    for (long pos = 0; pos < size; ++pos)
    {
        dst_ptr[pos] = src_ptr[pos];
        if (src_ptr[pos] == '\0') { break; }
    }
    // Cuts an overlong copy: "abcdef" with size 4 becomes "abc". The last byte is written for
    // short sources too, so dst must really hold size bytes.
    dst_ptr[size - 1] = '\0';
    return size;
}

void strncat_0(char* dst_ptr, const char* src_ptr, long size) noexcept
{
    if (size <= 0) { return; }
    // Bounded scan: a destination without terminator inside size is treated as full.
    long len = 0;
    while (len < size && dst_ptr[len] != '\0') { ++len; }
    // The remaining size includes the terminator: "ab" in a buffer of 5 leaves 3, so appending
    // "xyz" gives "abxy".
    if (len < size) { strncpy_0(dst_ptr + len, src_ptr, size - len); }
}

bool str_jump_to_end(char*& txt_ptr, long& room) noexcept
{
    // For chained appends: after "abc" is written into a room of 8, the pointer stands on its
    // terminator and room is 5, that terminator's byte included.
    const long len = long(std::strlen(txt_ptr));
    txt_ptr += len;
    room -= len;
    return room <= 0;
}

bool str_jump_to_end(const char*& txt_ptr, long& room) noexcept
{
    const long len = long(std::strlen(txt_ptr));
    txt_ptr += len;
    room -= len;
    return room <= 0;
}

long search_str_ci(const char* needle_ptr, const char* txt_ptr) noexcept
{
    if (needle_ptr[0] == '\0') { return 0; }
    for (long start = 0; txt_ptr[start] != '\0'; ++start)
    {
        long k = 0;
        while (needle_ptr[k] != '\0')
        {
            const char t = txt_ptr[start + k];
            // Any later start would have even fewer characters left, so the search can end at
            // once.
            if (t == '\0')
            {
                return -1;  // the text ran out during a partial match
            }
            if (to_upper_ascii(t) != to_upper_ascii(needle_ptr[k])) { break; }
            ++k;
        }
        if (needle_ptr[k] == '\0') { return start; }
    }
    return -1;
}

bool strcmp_ci(const char* txt1_ptr, const char* txt2_ptr) noexcept
{
    long pos = 0;
    while (true)
    {
        const char c1 = txt1_ptr[pos];
        const char c2 = txt2_ptr[pos];
        if (to_upper_ascii(c1) != to_upper_ascii(c2)) { return false; }
        // Both characters are equal here, so a terminator means that both texts ended together; a
        // shorter text has already failed the test above.
        if (c1 == '\0') { return true; }
        ++pos;
    }
}

bool is_delimiter(char c, const char* set_ptr) noexcept
{
    // The set's own terminator is never compared, so '\0' does not count as a delimiter.
    for (; *set_ptr != '\0'; ++set_ptr)
    {
        if (*set_ptr == c) { return true; }
    }
    return false;
}

void to_lcase_inplace(char* txt_ptr) noexcept
{
    for (; *txt_ptr != '\0'; ++txt_ptr) { *txt_ptr = to_lower_ascii(*txt_ptr); }
}

void to_ucase_inplace(char* txt_ptr) noexcept
{
    for (; *txt_ptr != '\0'; ++txt_ptr) { *txt_ptr = to_upper_ascii(*txt_ptr); }
}

void to_lcase_inplace(std::string& txt) noexcept
{
    for (char& c : txt) { c = to_lower_ascii(c); }
}

void to_ucase_inplace(std::string& txt) noexcept
{
    for (char& c : txt) { c = to_upper_ascii(c); }
}

std::string to_lcase(const std::string& txt)
{
    std::string res(txt);
    to_lcase_inplace(res);
    return res;
}

std::string to_ucase(const std::string& txt)
{
    std::string res(txt);
    to_ucase_inplace(res);
    return res;
}

namespace
{

// Logarithmic number of appends in n.
std::string repeat_doubling(std::string piece, long n)
{
    std::string res;
    while (n > 0)
    {
        // Follows the binary digits of n. For n = 5 (101) it appends the piece once, doubles it
        // twice, then appends four copies at once. A zero or negative n gives an empty string.
        if ((n & 1) != 0) { res += piece; }
        n /= 2;
        if (n > 0) { piece += piece; }
    }
    return res;
}

}  // namespace

std::string gen_string(char c, long nbr) { return repeat_doubling(std::string(1, c), nbr); }

std::string gen_string(const char* pattern_ptr, long len)
{
    return gen_string(std::string(pattern_ptr), len);
}

std::string gen_string(const std::string& pattern, long len)
{
    const long pat_len = long(pattern.size());
    if (pat_len == 0 || len <= 0) { return std::string(); }
    std::string res = repeat_doubling(pattern, len / pat_len);
    // The remainder comes from the start of the pattern: "abc" with len 7 gives two whole copies
    // plus "a", "abcabca".
    res.append(pattern, 0, size_t(len % pat_len));
    return res;
}

void trim_string(std::string& txt, const char* set_ptr)
{
    while (!txt.empty() && is_delimiter(txt.back(), set_ptr)) { txt.pop_back(); }
    size_t start = 0;
    while (start < txt.size() && is_delimiter(txt[start], set_ptr)) { ++start; }
    txt.erase(0, start);
}

std::string compact_string_for_display(const std::string& txt, long max_len, const char* sep_ptr)
{
    const long len = long(txt.size());
    if (len <= max_len) { return txt; }
    // Too short for "..." with useful text on both sides, so a plain prefix is returned, empty for
    // a negative max_len.
    if (max_len < 6) { return txt.substr(0, size_t(std::max(max_len, 0L))); }

    std::vector<long> sep_pos_list;
    for (long p = 0; p < len; ++p)
    {
        if (is_delimiter(txt[size_t(p)], sep_ptr)) { sep_pos_list.push_back(p); }
    }
    const long n = long(sep_pos_list.size());
    if (n >= 2)
    {
        // Starts from the middle pair of separators and widens the gap by turns, left first, so
        // that as much as possible is kept around the cut.
        long left       = (n - 1) / 2;
        long right      = left + 1;
        bool widen_left = true;
        while (left >= 0 && right < n)
        {
            const long pl = sep_pos_list[size_t(left)];
            const long pr = sep_pos_list[size_t(right)];
            // Both separators are kept. With '/' and max_len 12, "aa/bbbb/cccc/dd" first needs 8 +
            // 3 + 3 = 14, which is too long; one step left needs 3 + 3 + 3 = 9 and gives
            // "aa/.../dd".
            if ((pl + 1) + 3 + (len - pr) <= max_len)
            {
                return txt.substr(0, size_t(pl + 1)) + "..." + txt.substr(size_t(pr));
            }
            if (widen_left) { --left; }
            else { ++right; }
            widen_left = !widen_left;
        }
    }

    // No pair fits, so the cut ignores separators: max_len 10 keeps 3 characters in front and 4 at
    // the end.
    const long head = (max_len - 3) / 2;
    const long tail = max_len - head - 3;
    return txt.substr(0, size_t(head)) + "..." + txt.substr(size_t(len - tail));
}

long parse_line(std::vector<std::string>& token_list, const char* line_ptr, const char* delim_ptr)
{
    long nbr_tok   = 0;
    bool in_quotes = false;
    bool in_token  = false;
    long tok_start = 0;
    long pos       = 0;
    auto append    = [&](long end)
    {
        token_list.emplace_back(line_ptr + tok_start, size_t(end - tok_start));
        ++nbr_tok;
    };

    for (; line_ptr[pos] != '\0'; ++pos)
    {
        const char c = line_ptr[pos];
        if (in_quotes)
        {
            // The token starts at the first character after the opening quote. If that is already
            // the closing quote, start and end coincide and an empty token is added.
            if (!in_token)
            {
                tok_start = pos;
                in_token  = true;
            }
            if (c == '"')
            {
                append(pos);
                in_quotes = false;
                in_token  = false;
            }
        }
        else if (c == '"')
        {
            // An opening quote also ends a token in progress: ab"c d" gives the two tokens ab and
            // c d.
            in_quotes = true;
            if (in_token)
            {
                append(pos);
                in_token = false;
            }
        }
        else if (in_token)
        {
            if (is_delimiter(c, delim_ptr))
            {
                append(pos);
                in_token = false;
            }
        }
        else if (!is_delimiter(c, delim_ptr))
        {
            tok_start = pos;
            in_token  = true;
        }
    }
    // Takes the last token when the line ends without a delimiter, or inside quotes that were
    // never closed.
    if (in_token) { append(pos); }
    return nbr_tok;
}

namespace
{

// True when pat (from pos to its end) is "." followed only by '*'.
bool is_dot_stars(const std::string_view& pat, size_t pos)
{
    if (pos >= pat.size() || pat[pos] != '.') { return false; }
    for (++pos; pos < pat.size(); ++pos)
    {
        if (pat[pos] != '*') { return false; }
    }
    return true;
}

bool match_pattern(const char* name_ptr, std::string_view pat)
{
    size_t np = 0;
    size_t pp = 0;
    while (true)
    {
        if (pp >= pat.size()) { return name_ptr[np] == '\0'; }
        // The name is used up, but a leftover "." or ".*" is still accepted, so "readme" matches
        // "readme.*".
        if (name_ptr[np] == '\0') { return is_dot_stars(pat, pp); }
        const char c = pat[pp];
        if (c == '?')
        {
            ++np;
            ++pp;
        }
        else if (c == '*')
        {
            size_t last_wild = pp;
            while (pp < pat.size() && pat[pp] == '*')
            {
                last_wild = pp;
                ++pp;
            }
            // Each '?' in the run of wildcards is counted, as it demands one character before the
            // next literal.
            size_t nbr_q = 0;
            while (pp < pat.size() && pat[pp] == '?')
            {
                last_wild = pp;
                ++pp;
                ++nbr_q;
            }
            if (pp >= pat.size()) { return true; }
            const char  l       = pat[pp];
            const char* rest    = name_ptr + np;
            // Looks for the upper-case form in the whole rest of the name, and for the lower-case
            // one only if that is absent.
            const char* occ_ptr = std::strchr(rest, to_upper_ascii(l));
            if (occ_ptr == nullptr) { occ_ptr = std::strchr(rest, to_lower_ascii(l)); }
            if (occ_ptr == nullptr)
            {
                // A name without a dot still passes when the pattern ends in a wildcard followed
                // by ".*", so "*.*" accepts "readme".
                return l == '.' && pat.size() - last_wild == 3 && pat[last_wild + 2] == '*';
            }
            if (size_t(occ_ptr - rest) < nbr_q) { return false; }
            // Stops on the found character without consuming it; the next turn of the loop
            // compares it as an ordinary literal.
            np = size_t(occ_ptr - name_ptr);
        }
        else
        {
            if (to_upper_ascii(name_ptr[np]) != to_upper_ascii(c))
            {
                return pat.size() - pp == 3 && pat[pp + 1] == '.' && pat[pp + 2] == '*';
            }
            ++np;
            ++pp;
        }
    }
}

}  // namespace

bool test_filename(const char* name_ptr, const char* pattern_ptr)
{
    // A view, so cutting off the patterns one by one copies nothing. Blanks beside a comma belong
    // to the pattern, and an empty pattern matches only an empty name.
    std::string_view rest(pattern_ptr);
    for (size_t comma = rest.find(','); comma != std::string_view::npos; comma = rest.find(','))
    {
        if (match_pattern(name_ptr, rest.substr(0, comma))) { return true; }
        rest.remove_prefix(comma + 1);
    }
    return match_pattern(name_ptr, rest);
}

char* print_float(char* dst_ptr, double value, long width)
{
    // Room for "%lf" of any finite double (up to 309 integer digits, the point and 6 decimals).
    char         txt[400];
    // The constant is ln 10, so m is 10 to the power of width. For width 4, values from 99.5 up or
    // from -9.5 down are printed as integers; 42.25 prints as "42.250000" and is cut to "42.2".
    const double m = std::exp(double(width) * 2.302585092994046);
    if (value >= m * 0.01 - 0.5 || value <= m * (-0.001) + 0.5)
    {
        snprintf_c(txt, sizeof(txt), "%d", round_int(value));
    }
    else { snprintf_c(txt, sizeof(txt), "%lf", value); }
    const long cut = std::max(width, 0L);
    if (long(std::strlen(txt)) > cut) { txt[cut] = '\0'; }
    // Unbounded copy: dst must hold width + 1 characters.
    std::strcpy(dst_ptr, txt);
    return dst_ptr;
}

void decode_compile_date(int& year, int& month, int& day, const char* date_ptr) noexcept
{
    static const char* const month_name_arr[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    month                                       = -1;
    for (int m = 0; m < 12 && month < 0; ++m)
    {
        // 0 means that the date begins with this name; with no match month stays -1.
        if (search_str_ci(month_name_arr[m], date_ptr) == 0) { month = m; }
    }
    // The day starts at the fifth character; a shorter text is read from its end, not past it.
    const char* day_ptr = date_ptr;
    for (int k = 0; k < 4 && *day_ptr != '\0'; ++k) { ++day_ptr; }
    char* end_ptr = nullptr;
    // strtol skips the blank that pads one-digit days and leaves end_ptr behind the number, where
    // the year is read: "Jan  5 2024" gives day 4 and year 2024.
    day           = int(std::strtol(day_ptr, &end_ptr, 10)) - 1;
    year          = std::atoi(end_ptr);
}

}  // namespace basic
