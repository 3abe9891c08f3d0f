/*
 * Gives three band distortion parameters their labels and value texts, while set-up, conversion
 * and reading come from ParamVoicePercent. The type and the level format their own value; the
 * density keeps the inherited text.
 */
#include "zd_lib/param/ParamVoiceDist.h"

#include "basic/LocaleC.h"
#include "basic/fnc.h"
#include "zd_lib/param/ParamTextFnc.h"

namespace zd_lib
{

const char* const ParamVoiceDistType::TYPE_NAME_0[2] = {"Odrv", "Pnch"};

void ParamVoiceDistType::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "", max_len);
}

void ParamVoiceDistType::do_get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, " Dist Type", max_len);
}

void ParamVoiceDistType::do_print_val(char* txt_0, long max_len, double val) const
{
    // Halves round up: 0.3 shows "30.0 Odrv" and 0.5 shows "50.0 Pnch". As unsigned, a negative
    // index becomes huge, so one test below covers both ends.
    const unsigned index = unsigned(param_nearest(val));
    char           tmp_0[400];
    basic::snprintf_c(tmp_0, sizeof(tmp_0), "%.1f %s", 100 * val,
                      (index < 2) ? TYPE_NAME_0[index] : "# ERROR #");
    basic::strncpy_0(txt_0, tmp_0, max_len);
}

void ParamVoiceDistLvl::do_get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, " Dist Lvl", max_len);
}

void ParamVoiceDistLvl::do_print_val(char* txt_0, long max_len, double val) const
{
    // Five characters just hold "100.0", the text of full drive.
    print_num_cut(txt_0, max_len, "%.1f", 100 * val, 5);
}

void ParamVoiceDistDensity::do_get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, " Dist Fat", max_len);
}

}  // namespace zd_lib
