/*
 * Converts the hidden MPC parameters between normalised floats from 0 to 1 and their natural
 * values. Source and curve snap to the nearest of evenly spaced steps, while sensitivity follows
 * an exponential curve mirrored around 0.5. In the three classes normalize_val undoes
 * denormalize_val, so their constants must change together. None of these conversions clamps its
 * input.
 */
#include "mppi/mpc/ParamMPC.h"

#include "basic/fnc.h"
#include "mppi/param/PercentFnc.h"

#include <cmath>

namespace mppi
{

namespace
{

constexpr int    NBR_SRC_STEPS   = 21;  // -1 and the 21 sources minus one step
constexpr int    NBR_CURVE_STEPS = 25;
constexpr double SENS_LOG_RANGE  = 5.545177444479562;  // ln 256
constexpr double SENS_MAX        = 4.0;

// The product is formed in single precision on purpose: stored values depend on it.
double step_of(int nbr_steps, float val)
{
    const float prod = float(nbr_steps) * val;
    return std::floor(double(prod) + 0.5);
}

double sign_of(double x) { return (x > 0) ? 1.0 : (x < 0) ? -1.0 : 0.0; }

}  // namespace

void ParamMPCMidiSrc::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Midi Src", max_len);
}

void ParamMPCMidiSrc::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "", max_len);
}

// For 0.5 the product is 10.5, which rounds up to step 11 and gives source 10; 0 gives -1 and 1
// gives 20.
double ParamMPCMidiSrc::denormalize_val(float val) const { return step_of(NBR_SRC_STEPS, val) - 1; }

float ParamMPCMidiSrc::normalize_val(double val) const
{
    // The factor is 1/21: source 10 gives 11/21, about 0.5238, which denormalize_val turns back
    // into 10.
    return float((1 + val) * 0.047619047619047616);
}

void ParamMPCMidiSrc::do_print_val(char* txt_0, long max_len, double /*val*/) const
{
    basic::strncpy_0(txt_0, "", max_len);
}

// ok_flag keeps the caller's value, so the 0.0 is not marked as a successful scan here.
double ParamMPCMidiSrc::do_scan_val(const char* /*txt_0*/, bool& /*ok_flag*/) const { return 0.0; }

void ParamMPCSensibility::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Midi Sensibility", max_len);
}

void ParamMPCSensibility::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "%", max_len);
}

double ParamMPCSensibility::denormalize_val(float val) const
{
    // b runs from -1 to 1 and carries the sign. For 0.75 it is 0.5, so the exponential gives 16
    // and the result is 4 * 15 / 255, about 0.235; 0.5 gives 0.
    const double b     = 2.0 * double(val) - 1.0;
    const double scale = std::exp(SENS_LOG_RANGE) - 1;
    return SENS_MAX * sign_of(b) * (std::exp(std::fabs(b) * SENS_LOG_RANGE) - 1) / scale;
}

float ParamMPCSensibility::normalize_val(double val) const
{
    const double scale = std::exp(SENS_LOG_RANGE) - 1;
    // The 0.25 undoes SENS_MAX, and the added 1 keeps the logarithm at 0 for a zero sensitivity,
    // which lands on 0.5. About 0.235 gives ln 16 / ln 256 = 0.5 and so 0.75.
    const double x = sign_of(val) * std::log(std::fabs(val) * 0.25 * scale + 1) / SENS_LOG_RANGE;
    return float((x + 1) * 0.5);
}

void ParamMPCSensibility::do_print_val(char* txt_0, long max_len, double val) const
{
    print_percent_signed(txt_0, max_len, val);
}

double ParamMPCSensibility::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    return scan_percent(txt_0, ok_flag, -SENS_MAX, SENS_MAX);
}

void ParamMPCCurve::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Midi Curve", max_len);
}

void ParamMPCCurve::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "", max_len);
}

double ParamMPCCurve::denormalize_val(float val) const { return step_of(NBR_CURVE_STEPS, val); }

// 0.04 is 1/25, so curve 12 is stored as 0.48 and read back as 12.
float ParamMPCCurve::normalize_val(double val) const { return float(0.04 * val); }

void ParamMPCCurve::do_print_val(char* txt_0, long max_len, double /*val*/) const
{
    basic::strncpy_0(txt_0, "", max_len);
}

double ParamMPCCurve::do_scan_val(const char* /*txt_0*/, bool& /*ok_flag*/) const { return 0.0; }

}  // namespace mppi
