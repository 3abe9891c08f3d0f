/*
 * Supplies the texts of a band's balance: name suffix, unit, printed value and the reading of
 * typed percentages.
 */
#include "engine/fx/ParamBandDryWet.h"

#include "basic/LocaleC.h"
#include "basic/fnc.h"
#include "mppi/param/PercentFnc.h"

void ParamBandDryWet::init(double val_nat, int category, int band)
{
    mppi::ParamNumbered::init(val_nat, category, band);
    // The band number is stored first, so the MIDI destination gets the full name.
    mppi::MidiModParam::init(val_nat, category);
}

void ParamBandDryWet::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "%", max_len);
}

void ParamBandDryWet::do_get_name(char* txt_0, long max_len) const
{
    // Starts with a space because the band prefix goes in front of it.
    basic::strncpy_0(txt_0, " Dry/Wet", max_len);
}

void ParamBandDryWet::do_print_val(char* txt_0, long max_len, double val) const
{
    char tmp_0[400];
    // Dry comes first and the two parts add up to 100: 0.25 prints "[75.0]/[25.0]".
    basic::snprintf_c(tmp_0, sizeof(tmp_0), "[%.1f]/[%.1f]", 100 - 100 * val, 100 * val);
    basic::strncpy_0(txt_0, tmp_0, max_len);
}

double ParamBandDryWet::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    return mppi::scan_percent(txt_0, ok_flag, 0.0, 1.0);
}
