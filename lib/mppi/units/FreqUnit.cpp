/*
 * Converts, prints and reads frequencies in hertz or as note names, as the display unit selects.
 * print_freq and scan_freq choose the routine for that unit, and a successful scan gives hertz in
 * both cases. Printing and scanning of names share one scale: 69 is 440 Hz, 12 steps double the
 * frequency, and the octave is the note number divided by 12.
 */
#include "mppi/units/FreqUnit.h"

#include "basic/LocaleC.h"
#include "basic/fnc.h"

#include <algorithm>
#include <cmath>

namespace mppi
{

const char* const FreqUnit::UNIT_TXT_0[2] = {"Hz", ""};
const char* const FreqUnit_notes_0[12]    = {"C ", "C#", "D ", "D#", "E ", "F ",
                                             "F#", "G ", "G#", "A ", "A#", "B "};

namespace
{
constexpr double SEMITONE_LN = 0.057762265046662105;  // ln(2) / 12
}  // namespace

const char* FreqUnit::get_unit_txt_0() const noexcept
{
    return (_unit == Unit_NOTE) ? UNIT_TXT_0[1] : UNIT_TXT_0[0];
}

double FreqUnit::convert_hertz_to_note(double freq) const noexcept
{
    // The factors are 12 / ln(2) and 1 / 440, so 880 Hz gives 69 + 12 = 81. Zero gives minus
    // infinity and a negative frequency NaN, which print_freq_nt has to catch.
    return 69 + 17.312340490667562 * std::log(freq * 0.0022727272727272726);
}

double FreqUnit::convert_note_to_hertz(double note) const noexcept
{
    return 440 * std::exp((note - 69) * SEMITONE_LN);
}

double FreqUnit::convert_freq(double freq) const noexcept
{
    return (_unit == Unit_NOTE) ? convert_hertz_to_note(freq) : freq;
}

void FreqUnit::print_freq(char* txt_0, double freq, int max_len) const
{
    if (_unit == Unit_NOTE) { print_freq_nt(txt_0, freq, max_len); }
    else { print_freq_hz(txt_0, freq, max_len); }
}

void FreqUnit::print_freq_hz(char* txt_0, double freq, int max_len) const
{
    char tmp_0[400];
    if (freq >= 999.5)
    {
        basic::snprintf_c(tmp_0, sizeof(tmp_0), "%.0f", std::floor(freq + 0.5));  // halves up
    }
    else { basic::snprintf_c(tmp_0, sizeof(tmp_0), "%f", freq); }
    // Keeps five characters: 440 is formatted as "440.000000" and shows as "440.0".
    tmp_0[5] = '\0';
    basic::strncpy_0(txt_0, tmp_0, max_len);
}

void FreqUnit::print_freq_nt(char* txt_0, double freq, int max_len) const
{
    // Below note 0 (about 8.18 Hz), zero, negative or non-finite frequencies show as note 0;
    // the cutoff parameters never pass such values.
    const double note_f = convert_hertz_to_note(freq);
    int          note   = 0;
    // Clamping before the rounding keeps the note non-negative, so that note % 12 stays a valid
    // index into the names.
    if (std::isfinite(note_f)) { note = basic::round_int(std::clamp(note_f, 0.0, 100000.0)); }
    char tmp_0[32];
    // Note 69 has index 9 and octave 5, which gives "A 5".
    basic::snprintf_c(tmp_0, sizeof(tmp_0), "%s%d", FreqUnit_notes_0[note % 12], note / 12);
    basic::strncpy_0(txt_0, tmp_0, max_len);
}

double FreqUnit::scan_freq(const char* txt_0, bool& ok_flag) const
{
    ok_flag = true;
    return (_unit == Unit_NOTE) ? scan_freq_nt(txt_0, ok_flag) : scan_freq_hz(txt_0, ok_flag);
}

double FreqUnit::scan_freq_hz(const char* txt_0, bool& ok_flag) const
{
    double val = 0;
    // "nan" and "inf" also match %lf, hence the finite test.
    if (basic::sscanf_c(txt_0, "%lf", &val) != 1 || !std::isfinite(val))
    {
        ok_flag = false;
        return 0;
    }
    return val;
}

double FreqUnit::scan_freq_nt(const char* txt_0, bool& /*ok_flag*/) const
{
    static const int semitone_arr[7] = {9, 11, 0, 2, 4, 5, 7};  // A to G

    int semitone = -1;
    int octave   = -1;
    int sharp    = 0;
    // Looks at 15 characters at most. The first letter from A to G and the first number count; a
    // sharp sign counts wherever it stands.
    for (int pos = 0; pos < 15 && txt_0[pos] != '\0'; ++pos)
    {
        const char c = basic::to_upper_ascii(txt_0[pos]);
        if (semitone < 0 && c >= 'A' && c <= 'G') { semitone = semitone_arr[c - 'A']; }
        else if (c == '#') { sharp = 1; }
        else if (octave < 0 && c >= '0' && c <= '9')
        {
            // Reads the whole number from its first digit, so "10" is octave 10 and not 1. The
            // value 12 marks an octave out of range, which the test after the loop rejects.
            if (basic::sscanf_c(txt_0 + pos, "%d", &octave) != 1 || octave >= 12) { octave = 12; }
        }
    }
    if (semitone < 0 || octave < 0 || octave >= 12) { return -1.0; }
    // "A#5" gives 9 + 1 + 60 - 69 = 1 semitone above 440 Hz, about 466.16 Hz.
    return 440 * std::exp((semitone + sharp + 12 * octave - 69) * SEMITONE_LN);
}

}  // namespace mppi
