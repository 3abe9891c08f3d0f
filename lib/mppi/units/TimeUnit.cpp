/*
 * Prints and reads durations in seconds, milliseconds or beats, with the tempo linking beats to
 * seconds. Seconds are the common form: print_time takes them and scan_time returns them. In
 * beats, printing goes through print_beat_fraction, which searches for a short fraction such as "1
 * 1/2" that fits the width, and scan_time_beats reads that notation back. The scan routines for
 * one unit only ever clear ok_flag, so scan_time sets it to true before calling one.
 */
#include "mppi/units/TimeUnit.h"

#include "basic/LocaleC.h"
#include "basic/fnc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mppi
{

// Indexed by UnitType, so the order must follow the enum values.
const char* const TimeUnit::UNIT_TXT_0[3] = {"s", "beat", "ms"};

namespace
{

// Copies at most max_nbr_char characters of src_0.
void copy_cut(char* txt_0, const char* src_0, int max_nbr_char)
{
    // A negative limit gives an empty text; the + 1 below makes place for the terminator.
    if (max_nbr_char < 0) { max_nbr_char = 0; }
    basic::strncpy_0(txt_0, src_0, long(max_nbr_char) + 1);
}

// Reads one non-negative number; the factor turns it into seconds.
double scan_positive(const char* txt_0, bool& ok_flag, double factor)
{
    double val = 0;
    // "nan" and "inf" scan as numbers; neither is a duration.
    if (basic::sscanf_c(txt_0, "%lf", &val) != 1 || !std::isfinite(val) || val < 0)
    {
        ok_flag = false;
        return 0;
    }
    return val * factor;
}

}  // namespace

const char* TimeUnit::get_unit_txt_0() const noexcept
{
    const UnitType unit = get_unit();
    // A value outside the enum gives an empty text instead of an index past the table.
    return (unit >= 0 && unit <= 2) ? UNIT_TXT_0[unit] : "";
}

double TimeUnit::convert_time(double sec) const noexcept
{
    switch (get_unit())
    {
    case UnitType_BEATS: return convert_time_to_beats(sec);
    case UnitType_MS: return sec * 1000;
    default: return sec;
    }
}

void TimeUnit::print_time(char* txt_0, double sec, int max_nbr_char) const
{
    const UnitType unit = get_unit();
    if (unit == UnitType_BEATS)
    {
        print_beat_fraction(txt_0, convert_time_to_beats(sec), max_nbr_char);
        return;
    }
    // The text is cut, not rounded, so the small factor lifts values just under a round one:
    // 499.999 ms becomes 500.004 and shows as "500.00" in 6 characters instead of "499.99".
    const double val = ((unit == UnitType_MS) ? sec * 1000 : sec) * 1.00001;
    char         tmp_0[64];
    // Below 1e-4, "%g" switches to exponent form, which the cut would mangle: such durations
    // show as 0 at this width anyway.
    if (std::fabs(val) < 1e-4) { basic::strncpy_0(tmp_0, "0", sizeof(tmp_0)); }
    else { basic::snprintf_c(tmp_0, sizeof(tmp_0), "%g", val); }
    copy_cut(txt_0, tmp_0, max_nbr_char);
}

void TimeUnit::print_beat_fraction(char* txt_0, double beats, int max_nbr_char)
{
    static const int den_arr[] = {2,  3,  4,  5,  6,  7,  8,  9,   10,  12, 14,
                                  16, 20, 24, 32, 48, 64, 96, 128, 192, 256};

    // The factor lets 2.99999 beats count as 3 whole beats (3.00002) rather than 2 and a fraction.
    const double x     = beats * 1.00001;
    const double x_flr = std::floor(x);
    // Huge or non-finite beat counts have no readable fraction: they show as a plain number.
    if (!std::isfinite(x_flr) || std::fabs(x_flr) >= 1e9)
    {
        char tmp_0[64];
        basic::snprintf_c(tmp_0, sizeof(tmp_0), "%g", beats);
        copy_cut(txt_0, tmp_0, max_nbr_char);
        return;
    }
    // The 1e9 limit above keeps this conversion within the range of int.
    const int i = int(x_flr);

    char int_0[32] = "";
    int  used_len  = 0;
    if (i > 0)
    {
        basic::snprintf_c(int_0, sizeof(int_0), "%d", i);
        used_len = int(std::strlen(int_0)) + 1;  // a blank follows
    }

    // Splits what the whole part leaves, less one character for the slash. With 6 characters and
    // 1.5 beats, "1 " takes 2, so room is 4, a is 1 and b is 2: numerators go up to 9 and
    // denominators up to 99.
    const int room      = max_nbr_char - used_len;
    const int a         = (room - 1) / 2;  // numerator digits
    const int b         = room - 1 - a;    // denominator digits
    const int max_num   = (a < 0) ? -1 : int(std::pow(10, std::min(a, 4))) - 1;
    const int max_den   = (b < 0) ? -1 : int(std::pow(10, std::min(b, 4))) - 1;
    const int den_limit = 10 * max_den + 9;

    // A fraction needs at least three characters, one digit on each side of the slash.
    if (a < 1)
    {
        copy_cut(txt_0, (used_len > max_nbr_char) ? "" : int_0, max_nbr_char);
        return;
    }

    const double f      = x - i;
    double       best_e = 1.0;
    int          best_m = 0;
    int          best_d = 1;
    // Denominators rise and only a strictly smaller error replaces the best, so 1/2 is kept over
    // an equal 2/4.
    for (const int d : den_arr)
    {
        const int m = int(std::floor(f * d + 0.5));
        if (m > max_num || d > max_den)
        {
            // One digit less in the numerator leaves room for one more in the denominator.
            if (m * 10 > max_num || d > den_limit) { break; }
        }
        const double e = std::fabs(f - double(m) / d);
        if (e < best_e)
        {
            // With two-digit numerators allowed, a closer match with a denominator above 15 and a
            // numerator above 8 ends the search, which favours simple fractions: 0.5625 shows as
            // 5/9, not 9/16.
            if (max_num > 9 && d > 15 && m > 8) { break; }
            best_e = e;
            best_m = m;
            best_d = d;
        }
    }

    char res_0[64];
    // Must come before the later best_m == 0 case, which copies int_0: that text is empty when
    // there is no whole part.
    if (i <= 0 && best_m == 0) { basic::strncpy_0(res_0, "0", sizeof(res_0)); }
    else if (best_m == best_d) { basic::snprintf_c(res_0, sizeof(res_0), "%d", i + 1); }
    else if (best_m == 0) { basic::strncpy_0(res_0, int_0, sizeof(res_0)); }
    else if (i > 0) { basic::snprintf_c(res_0, sizeof(res_0), "%d %d/%d", i, best_m, best_d); }
    else { basic::snprintf_c(res_0, sizeof(res_0), "%d/%d", best_m, best_d); }
    copy_cut(txt_0, res_0, max_nbr_char);
}

double TimeUnit::scan_time(const char* txt_0, bool& ok_flag) const
{
    ok_flag = true;
    // Tested before "s", which "ms" contains: otherwise "10 ms" would be read as 10 seconds.
    if (basic::search_str_ci("ms", txt_0) >= 0) { return scan_time_ms(txt_0, ok_flag); }
    if (basic::search_str_ci("s", txt_0) >= 0) { return scan_time_s(txt_0, ok_flag); }
    switch (get_unit())
    {
    case UnitType_BEATS: return scan_time_beats(txt_0, ok_flag);
    case UnitType_MS: return scan_time_ms(txt_0, ok_flag);
    default: return scan_time_s(txt_0, ok_flag);
    }
}

double TimeUnit::scan_time_ms(const char* txt_0, bool& ok_flag) const
{
    return scan_positive(txt_0, ok_flag, 0.001);
}

double TimeUnit::scan_time_s(const char* txt_0, bool& ok_flag) const
{
    return scan_positive(txt_0, ok_flag, 1.0);
}

double TimeUnit::scan_time_beats(const char* txt_0, bool& ok_flag) const
{
    // "3/4", "1 1/2" and "1/1/2" all match: separators are runs of slashes or blanks.
    double    a = 0;
    double    b = 0;
    double    c = 0;
    char      s1_0[16];
    char      s2_0[16];
    // k counts the separators too: "3" gives 1, "3/4" gives 3 and "1 1/2" gives 5. The width 15
    // leaves one place for the terminator in each 16-character buffer.
    const int k = basic::sscanf_c(txt_0, "%lf%15[/ ]%lf%15[/ ]%lf", &a, s1_0, &b, s2_0, &c);
    if (!ok_flag) { return 0; }
    if (k <= 0)
    {
        ok_flag = false;
        return 0;
    }
    const double num_arr[3] = {a, b, c};
    // (k + 1) / 2 is how many numbers were read, as every second item is a separator.
    for (int n = 0; n < (k + 1) / 2; ++n)
    {
        if (num_arr[n] < 0) { ok_flag = false; }
    }
    // Stands when k is 1 or 2, a single number with or without a separator after it.
    double beats = a;
    if (k == 3 || k == 4)
    {
        if (std::fabs(b) < 1e-9) { ok_flag = false; }
        else { beats = a / b; }
    }
    else if (k == 5)
    {
        if (std::fabs(c) < 1e-9) { ok_flag = false; }
        else { beats = a + b / c; }
    }
    // At 120 beats per minute, "1 1/2" gives 1.5 * 60 / 120 = 0.75 s. A tempo of zero gives a
    // non-finite result, which the next test turns into a failure.
    const double sec = beats * 60 / get_tempo();
    if (!std::isfinite(sec)) { ok_flag = false; }
    return ok_flag ? sec : 0;
}

}  // namespace mppi
