/*
 * Implements the gain curve and its decibel text once for the parameters built on it. The two
 * static conversions are inverses of each other and carry the denormalize_val() and
 * normalize_val() overrides.
 */
#include "engine/voice/param/ParamGainMixin.h"

#include "basic/fnc.h"
#include "engine/voice/param/ParamTextFnc.h"

#include <cmath>

namespace
{
constexpr double range_of(int b) noexcept { return double(1L << b); }  // 2^B
}  // namespace

template <int MAX, int B> void ParamGainMixin<MAX, B>::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "dB", max_len);
}

template <int MAX, int B> double ParamGainMixin<MAX, B>::conv_n_to_d(float val) noexcept
{
    constexpr double r = range_of(B);
    // Subtracting 1 makes position 0 true silence, which a plain exponential never reaches. For
    // <4, 8>, 0.5 gives 4 * 15 / 255, about 0.235.
    return MAX * (std::pow(r, double(val)) - 1) / (r - 1);
}

template <int MAX, int B> float ParamGainMixin<MAX, B>::conv_d_to_n(double val) noexcept
{
    constexpr double r = range_of(B);
    // val is rounded to float before the logarithm, so doubles that share a float give the same
    // position. For <4, 8>, 4 gives log(256) / log(256) = 1.
    return float(std::log(1 + double(float(val)) * (r - 1) / MAX) / std::log(r));
}

template <int MAX, int B>
void ParamGainMixin<MAX, B>::do_print_val(char* txt_0, long max_len, double val) const
{
    print_gain_db(txt_0, max_len, val);
}

template <int MAX, int B>
double ParamGainMixin<MAX, B>::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    return scan_gain_db(txt_0, ok_flag, MAX);
}

// The template bodies live here and the header declares this instance extern, so another MAX, B
// pair needs its own line here.
template class ParamGainMixin<4, 8>;
