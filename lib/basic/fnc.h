#pragma once

// Bounded C-string helpers, case-insensitive search, tokenising, wildcard matching and fast
// rounding. Stateless; callable from any thread on buffers that are not shared.
// Case changes are ASCII-only, whatever the process locale says.

#include <emmintrin.h>

#include <string>
#include <vector>

namespace basic
{

// ASCII-only case mapping, so that a host locale never changes how names compare.
inline char to_upper_ascii(char c) noexcept { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
inline char to_lower_ascii(char c) noexcept { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
inline bool is_alpha_ascii(char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// What isspace accepts in the "C" locale.
inline bool is_space_ascii(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

// size is the full capacity of dst, terminator included. Copies up to the source terminator
// (no padding) and always terminates when size >= 1. Returns size.
long strncpy_0(char* dst_ptr, const char* src_ptr, long size) noexcept;
void strncat_0(char* dst_ptr, const char* src_ptr, long size) noexcept;

// Moves the pointer past the text it points at and takes its length off room.
// True when no room is left.
bool str_jump_to_end(char*& txt_ptr, long& room) noexcept;
bool str_jump_to_end(const char*& txt_ptr, long& room) noexcept;

// Position of needle in txt, -1 if absent, 0 for an empty needle. 0 also means "begins with".
long search_str_ci(const char* needle_ptr, const char* txt_ptr) noexcept;
// Equality, not ordering.
bool strcmp_ci(const char* txt1_ptr, const char* txt2_ptr) noexcept;
bool is_delimiter(char c, const char* set_ptr) noexcept;

void        to_lcase_inplace(char* txt_ptr) noexcept;
void        to_ucase_inplace(char* txt_ptr) noexcept;
void        to_lcase_inplace(std::string& txt) noexcept;
void        to_ucase_inplace(std::string& txt) noexcept;
std::string to_lcase(const std::string& txt);
std::string to_ucase(const std::string& txt);

std::string gen_string(char c, long nbr);
// The pattern repeated to exactly len characters. An empty pattern gives an empty string.
std::string gen_string(const char* pattern_ptr, long len);
std::string gen_string(const std::string& pattern, long len);

// Strips characters of set from the end, then from the start.
void trim_string(std::string& txt, const char* set_ptr);

// At most max_len characters: cut between two separators near the middle of the text's
// separator list, or in the middle of the text, with "..." in place of what was cut.
std::string compact_string_for_display(const std::string& txt, long max_len, const char* sep_ptr);

// Appends the tokens of line to token_list (not cleared) and returns how many were added.
// Double quotes group delimiters into a token; there is no escape character.
long parse_line(std::vector<std::string>& token_list, const char* line_ptr, const char* delim_ptr);

// True when name matches one of the comma-separated wildcard patterns ('*', '?'). Matching is
// greedy on the first occurrence, without backtracking, as stored file filters expect.
bool test_filename(const char* name_ptr, const char* pattern_ptr);

// value as text of at most width characters (integer form when decimals do not fit).
char* print_float(char* dst_ptr, double value, long width);

// "Mmm dd yyyy" as the compiler writes build dates. month 0-11 or -1, day zero-based.
void decode_compile_date(int& year, int& month, int& day, const char* date_ptr) noexcept;

namespace detail
{
// Converts with the default rounding mode (nearest, ties to even) and halves. The doubled value is
// clamped to the 32-bit range first, so out-of-range input saturates near +/-2^30 instead of
// wrapping to the "integer indefinite" value.
inline int half_of_nearest(double x2) noexcept
{
    __m128d v = _mm_set_sd(x2);
    v         = _mm_max_sd(v, _mm_set_sd(-2147483648.0));  // NaN lands on the lower bound
    v         = _mm_min_sd(v, _mm_set_sd(2147483647.0));
    return _mm_cvtsd_si32(v) >> 1;
}
}  // namespace detail

// Doubling trick: one conversion in the default rounding mode, no mode switch.
// Valid for magnitudes below 2^30.
inline int round_int(double x) noexcept { return detail::half_of_nearest(x * 2 + 0.5); }
inline int floor_int(double x) noexcept { return detail::half_of_nearest(x * 2 - 0.5); }
inline int ceil_int(double x) noexcept { return -detail::half_of_nearest(-0.5 - x * 2); }

}  // namespace basic
