/*
 * Turns oscillator parameter values into names, units and text, and typed text back into values.
 * For the sample oscillators, ParamOscBase::get_name() writes the "Osc <n> " prefix and then calls
 * do_get_name() for the rest, while the sub and mix parameters write their whole name themselves.
 * Printing and scanning work on the natural value, not the normalized one. The two transposition
 * helpers hold the text rules that the sample and sub classes forward to, so a change there
 * reaches both.
 */
#include "engine/voice/param/ParamOsc.h"

#include "basic/fnc.h"
#include "engine/voice/param/ParamTextFnc.h"
#include "mppi/param/PercentFnc.h"

#include <algorithm>
#include <cmath>

namespace
{

// Takes the buffer length second, in the order of the get_name() and get_unit() signatures, and
// reorders the arguments for strncpy_0().
void copy_name(char* txt_0, long max_len, const char* name_0)
{
    basic::strncpy_0(txt_0, name_0, max_len);
}

// 4 (256^|s| - 1) / 255 with the sign of s
double sync_speed_n_to_d(float val) noexcept
{
    // Centres the range so that the middle means standstill: 0.5 gives s = 0 and speed 0, 0.75
    // gives s = 0.5 and 4 * (16 - 1) / 255, about 0.235, and 1 gives 4.
    const double s   = 2 * double(val) - 1;
    const double mag = 4 * (std::pow(256.0, std::fabs(s)) - 1) / 255;
    return (s < 0) ? -mag : mag;
}

// Inverse of sync_speed_n_to_d(): the base-256 logarithm recovers |s|, the sign is put back, and
// (s + 1) / 2 returns to 0..1. A speed of 4 gives 1, 0 gives 0.5 and -4 gives 0. Nothing is
// clamped, so a speed beyond 4 lands outside 0..1.
float sync_speed_d_to_n(double val) noexcept
{
    const double sign = (val < 0) ? -1.0 : (val > 0) ? 1.0 : 0.0;
    return float((sign * std::log(1 + std::fabs(val) / 4 * 255) / std::log(256.0) + 1) * 0.5);
}

// The switches keep pointers to these arrays, which therefore need static storage. Each must hold
// two names, the count passed when printing and scanning.
const char* const sync_style_arr[2] = {"Fade", "Step"};
const char* const pbk_mode_arr[2]   = {"Normal", "Sync"};
const char* const loop_arr[2]       = {"Off", "On"};

}  // namespace

void TranspCoarseFnc::print(char* txt_0, long max_len, double val)
{
    // The plus flag puts a sign on upward shifts too: 7 is formatted as +7.00.
    print_num_cut(txt_0, max_len, "%+2.2f", val, -1);
}

// Sets ok_flag on success and leaves it alone on failure, so the caller must clear it first. A
// number out of range is accepted and clamped: 50 becomes 36.
double TranspCoarseFnc::scan(const char* txt_0, bool& ok_flag)
{
    double val = 0;
    if (!scan_num(txt_0, val)) { return 0; }
    ok_flag = true;
    return std::clamp(val, -36.0, 36.0);
}

void TranspCoarseFnc::get_unit(char* txt_0, long max_len) { copy_name(txt_0, max_len, "ST"); }

void TranspFineFnc::print(char* txt_0, long max_len, double val)
{
    // The value is kept in semitones and shown in cents, so 0.25 is formatted as 25.0.
    print_num_cut(txt_0, max_len, "%-.1f", 100 * val, -1);
}

double TranspFineFnc::scan(const char* txt_0, bool& ok_flag)
{
    double cents = 0;
    if (!scan_num(txt_0, cents)) { return 0; }
    ok_flag = true;
    // Clamps while still in cents, then converts to semitones: 150 becomes 100 and returns 1.
    return std::clamp(cents, -100.0, 100.0) / 100;
}

void TranspFineFnc::get_unit(char* txt_0, long max_len) { copy_name(txt_0, max_len, "Cents"); }

ParamOscTranspCoarse::ParamOscTranspCoarse(int osc_index, const char* name_0) noexcept
    : ParamOscBase(osc_index)
{
    // Copies the text into the object, so the caller's string need not outlive the constructor.
    basic::strncpy_0(_name_0, name_0, sizeof(_name_0));
}

void ParamOscTranspCoarse::get_unit(char* txt_0, long max_len) const
{
    TranspCoarseFnc::get_unit(txt_0, max_len);
}

void ParamOscTranspCoarse::do_get_name(char* txt_0, long max_len) const
{
    // The copy must come first, since the append extends the text it leaves. txt_0 and max_len
    // describe what remains after the "Osc <n> " prefix.
    basic::strncpy_0(txt_0, _name_0, max_len);
    basic::strncat_0(txt_0, " Transp Coarse", max_len);
}

void ParamOscTranspCoarse::do_print_val(char* txt_0, long max_len, double val) const
{
    TranspCoarseFnc::print(txt_0, max_len, val);
}

double ParamOscTranspCoarse::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    return TranspCoarseFnc::scan(txt_0, ok_flag);
}

ParamOscTranspFine::ParamOscTranspFine(int osc_index, const char* name_0) noexcept
    : ParamOscBase(osc_index)
{
    basic::strncpy_0(_name_0, name_0, sizeof(_name_0));
}

void ParamOscTranspFine::get_unit(char* txt_0, long max_len) const
{
    TranspFineFnc::get_unit(txt_0, max_len);
}

void ParamOscTranspFine::do_get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, _name_0, max_len);
    basic::strncat_0(txt_0, " Transp Fine", max_len);
}

void ParamOscTranspFine::do_print_val(char* txt_0, long max_len, double val) const
{
    TranspFineFnc::print(txt_0, max_len, val);
}

double ParamOscTranspFine::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    return TranspFineFnc::scan(txt_0, ok_flag);
}

// Overrides get_name() itself, as there is one sub oscillator and no index to prefix.
void ParamOscSubTranspCoarse::get_name(char* txt_0, long max_len) const
{
    copy_name(txt_0, max_len, "Osc Sub Pitch Transp Coarse");
}

void ParamOscSubTranspCoarse::get_unit(char* txt_0, long max_len) const
{
    TranspCoarseFnc::get_unit(txt_0, max_len);
}

void ParamOscSubTranspCoarse::do_print_val(char* txt_0, long max_len, double val) const
{
    TranspCoarseFnc::print(txt_0, max_len, val);
}

double ParamOscSubTranspCoarse::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    return TranspCoarseFnc::scan(txt_0, ok_flag);
}

void ParamOscSubTranspFine::get_name(char* txt_0, long max_len) const
{
    copy_name(txt_0, max_len, "Osc Sub Pitch Transp Fine");
}

void ParamOscSubTranspFine::get_unit(char* txt_0, long max_len) const
{
    TranspFineFnc::get_unit(txt_0, max_len);
}

void ParamOscSubTranspFine::do_print_val(char* txt_0, long max_len, double val) const
{
    TranspFineFnc::print(txt_0, max_len, val);
}

double ParamOscSubTranspFine::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    return TranspFineFnc::scan(txt_0, ok_flag);
}

void ParamOscSyncPos::do_get_name(char* txt_0, long max_len) const
{
    // With the base's prefix, oscillator index 0 shows "Osc 1 Sync Pos".
    copy_name(txt_0, max_len, "Sync Pos");
}

void ParamOscSyncPos::do_print_val(char* txt_0, long max_len, double val) const
{
    mppi::print_percent_cut(txt_0, max_len, val, "%3.1f", -1);
}

void ParamOscSyncPosSpeed::get_unit(char* txt_0, long max_len) const
{
    copy_name(txt_0, max_len, "%");
}

// Both directions must use the same curve, or a value would shift when converted to normalized
// form and back.
double ParamOscSyncPosSpeed::denormalize_val(float val) const { return sync_speed_n_to_d(val); }

float ParamOscSyncPosSpeed::normalize_val(double val) const { return sync_speed_d_to_n(val); }

void ParamOscSyncPosSpeed::do_get_name(char* txt_0, long max_len) const
{
    copy_name(txt_0, max_len, "Sync Speed");
}

void ParamOscSyncPosSpeed::do_print_val(char* txt_0, long max_len, double val) const
{
    mppi::print_percent_signed(txt_0, max_len, val);
}

double ParamOscSyncPosSpeed::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    // The limits are fractions, -400 to 400 percent, and match the ends of the curve in
    // sync_speed_n_to_d().
    return mppi::scan_percent(txt_0, ok_flag, -4.0, 4.0);
}

void ParamOscLinkP2Pr::do_get_name(char* txt_0, long max_len) const
{
    copy_name(txt_0, max_len, "Link Pitch");
}

void ParamOscLinkP2Pr::do_print_val(char* txt_0, long max_len, double val) const
{
    // Printed with its sign because the range is bipolar, -1..1.
    mppi::print_percent_signed(txt_0, max_len, val);
}

void ParamOscLinkP2Spsl::do_get_name(char* txt_0, long max_len) const
{
    copy_name(txt_0, max_len, "Link Speed");
}

void ParamOscLinkP2Spsl::do_print_val(char* txt_0, long max_len, double val) const
{
    // The range reaches 2, so the display runs up to 200 percent, with two decimals.
    mppi::print_percent_cut(txt_0, max_len, val, "%3.2f", -1);
}

void ParamOscAutoGain::do_get_name(char* txt_0, long max_len) const
{
    copy_name(txt_0, max_len, "Auto-Gain");
}

void ParamOscAutoGain::do_print_val(char* txt_0, long max_len, double val) const
{
    mppi::print_percent_cut(txt_0, max_len, val, "%3.1f", -1);
}

void ParamOscSwitchBase::get_unit(char* txt_0, long max_len) const
{
    // The printed state name says it all, so the unit is empty.
    copy_name(txt_0, max_len, "");
}

double ParamOscSwitchBase::denormalize_val(float val) const { return two_steps_n_to_d(val); }

float ParamOscSwitchBase::normalize_val(double val) const { return two_steps_d_to_n(val); }

void ParamOscSwitchBase::do_get_name(char* txt_0, long max_len) const
{
    copy_name(txt_0, max_len, _name_0);
}

void ParamOscSwitchBase::do_print_val(char* txt_0, long max_len, double val) const
{
    // The same array and count serve printing and scanning, which keeps each shown name typeable.
    print_name_list(txt_0, max_len, val, _state_arr, 2);
}

double ParamOscSwitchBase::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    return scan_name_list(txt_0, ok_flag, _state_arr, 2);
}

// Passes a literal and a static array, as the base class stores the pointers without copying the
// text.
ParamOscSyncStyle::ParamOscSyncStyle(int osc_index) noexcept
    : ParamOscSwitchBase(osc_index, "Sync Style", sync_style_arr)
{
}

ParamOscPbkMode::ParamOscPbkMode(int osc_index) noexcept
    : ParamOscSwitchBase(osc_index, "Playback mode", pbk_mode_arr)
{
}

ParamOscLoop::ParamOscLoop(int osc_index) noexcept : ParamOscSwitchBase(osc_index, "Loop", loop_arr)
{
}

// Belongs to the oscillator mix, so the name carries no oscillator number.
void ParamOscSpread::get_name(char* txt_0, long max_len) const
{
    copy_name(txt_0, max_len, "Osc Spread");
}

void ParamOscSpread::do_print_val(char* txt_0, long max_len, double val) const
{
    mppi::print_percent_cut(txt_0, max_len, val, "%3.2f", -1);
}

void ParamOscBal::get_name(char* txt_0, long max_len) const
{
    copy_name(txt_0, max_len, "Osc Balance");
}

void ParamOscBal::do_print_val(char* txt_0, long max_len, double val) const
{
    mppi::print_percent_signed(txt_0, max_len, val);
}

// Supplies the name alone; the mapping and text come from ParamGainMixin.
void ParamOscSubGain::get_name(char* txt_0, long max_len) const
{
    copy_name(txt_0, max_len, "Osc Sub Gain");
}

void ParamOscSubBrightness::get_name(char* txt_0, long max_len) const
{
    copy_name(txt_0, max_len, "Osc Sub Brightness Amount");
}

void ParamOscSubBrightness::get_unit(char* txt_0, long max_len) const
{
    copy_name(txt_0, max_len, "%");
}

void ParamOscSubBrightness::do_print_val(char* txt_0, long max_len, double val) const
{
    mppi::print_percent_cut(txt_0, max_len, val, "%3.2f", -1);
}

double ParamOscSubBrightness::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    // The 0..1 limits match the straight mapping in the header, so a typed value needs no
    // rescaling to be a valid normalized one.
    return mppi::scan_percent(txt_0, ok_flag, 0.0, 1.0);
}
