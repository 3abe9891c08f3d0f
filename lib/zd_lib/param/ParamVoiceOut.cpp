/*
 * Sets up band gain and pan, and does the pan's text in both directions. Gain adds just its label
 * here, since its curve and decibel text come from the volume mixin. Pan prints a side letter with
 * a whole percentage and reads back that form, a signed number or a part of "mid".
 */
#include "zd_lib/param/ParamVoiceOut.h"

#include "basic/LocaleC.h"
#include "basic/fnc.h"
#include "zd_lib/param/ParamTextFnc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zd_lib
{

void ParamVoiceGain::init(double val_nat, int category, int band)
{
    init_band_mod(val_nat, category, band, *this);
}

void ParamVoiceGain::do_get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, " Gain", max_len);
}

void ParamVoicePan::init(double val_nat, int category, int band)
{
    init_band_mod(val_nat, category, band, *this);
}

void ParamVoicePan::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "%", max_len);
}

void ParamVoicePan::do_get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, " Pan", max_len);
}

void ParamVoicePan::do_print_val(char* txt_0, long max_len, double val) const
{
    // Anything within half a percent of the centre reads "Mid"; beyond it, 0.25 prints "R 25" and
    // -0.5 prints "L 50".
    if (std::abs(val) <= 0.005)
    {
        basic::strncpy_0(txt_0, "Mid", max_len);
        return;
    }
    char tmp_0[64];
    basic::snprintf_c(tmp_0, sizeof(tmp_0), (val > 0) ? "R %d" : "L %d",
                      param_nearest(std::abs(100 * val)));
    basic::strncpy_0(txt_0, tmp_0, max_len);
}

namespace
{

// Position of the first c in either case, negative when there is none. The search takes the text
// to find first and the text to look in second.
long first_of_ci(const char* txt_0, char c) noexcept
{
    const char buf_0[2] = {c, '\0'};
    return basic::search_str_ci(buf_0, txt_0);
}

}  // namespace

double ParamVoicePan::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    // Any part of "mid", the empty text included, is the centre.
    if (basic::search_str_ci(txt_0, "mid") >= 0)
    {
        ok_flag = true;
        return 0;
    }

    // A side letter comes before its amount; with both, the later one is the side.
    const long pos_l = first_of_ci(txt_0, 'l');
    const long pos_r = first_of_ci(txt_0, 'r');
    // A missing letter has a negative position, so it loses to one that is present.
    const long pos   = std::max(pos_l, pos_r);
    double     val   = 0;
    double     scale = 0.01;
    bool       read_flag;
    if (pos >= 0)
    {
        read_flag = scan_num(txt_0 + pos + 1, val);
        // "L 30" reads 30 after the letter and ends as -0.3.
        if (pos == pos_l) { scale = -0.01; }
    }
    else if (const char* minus_ptr = std::strchr(txt_0, '-'); minus_ptr != nullptr)
    {
        // Reading starts after the sign, which therefore may stand anywhere and be followed by a
        // space: "- 25" gives -0.25.
        read_flag = scan_num(minus_ptr + 1, val);
        scale     = -0.01;
    }
    else { read_flag = scan_num(txt_0, val); }

    if (!read_flag) { return 0; }
    ok_flag = true;
    // Amounts beyond a full side are held there, so "150" gives 1.
    return std::clamp(val * scale, -1.0, 1.0);
}

}  // namespace zd_lib
