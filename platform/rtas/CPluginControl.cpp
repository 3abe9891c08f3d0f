/*
 * Holds control values as 32-bit integers and maps real ranges onto them. Every write goes through
 * SetValue, which clamps to limits the derived class supplies through virtual calls. Each concrete
 * class sets its starting value in its own constructor body, once its limits exist.
 */
#include "rtas/CPluginControl.h"

#include <cmath>

CPluginControl::CPluginControl(OSType id, const char* names_ptr, bool automatable_flag)
    : _id(id), _names(names_ptr != nullptr ? names_ptr : ""), _automatable_flag(automatable_flag)
{
}

// Without a line feed, find gives npos and substr returns the whole string.
std::string CPluginControl::GetName() const { return _names.substr(0, _names.find('\n')); }

void CPluginControl::SetValue(int32_t value) noexcept
{
    const int32_t lo = GetMinValue();
    const int32_t hi = GetMaxValue();
    // Relaxed order makes the value itself free of tearing but orders no other data, so a reader
    // must not infer from it that related state is ready.
    _value.store(value < lo ? lo : (value > hi ? hi : value), std::memory_order_relaxed);
}

void CPluginControl::init_value(int32_t value) noexcept
{
    SetValue(value);
    // Read back after clamping, so the default is in range too: 9 in a 0 to 5 control gives a
    // default of 5.
    _default_value = GetValue();
}

// A maximum below the minimum collapses the range to the minimum: 5 and 2 give 5 to 5.
CPluginControl_Discrete::CPluginControl_Discrete(OSType id, const char* names_ptr, int32_t min_val,
                                                 int32_t max_val, int32_t default_val,
                                                 bool automatable_flag)
    : CPluginControl(id, names_ptr, automatable_flag), _min(min_val),
      _max(max_val < min_val ? min_val : max_val)
{
    // Must stay out of the base constructor, where the limits are still pure virtual and _min and
    // _max are not yet set.
    init_value(default_val);
}

CPluginControl_OnOff::CPluginControl_OnOff(OSType id, const char* names_ptr, bool default_on_flag,
                                           bool automatable_flag, const char* off_txt_ptr,
                                           const char* on_txt_ptr)
    : CPluginControl_Discrete(id, names_ptr, 0, 1, default_on_flag ? 1 : 0, automatable_flag),
      _off_txt(off_txt_ptr != nullptr ? off_txt_ptr : ""),
      _on_txt(on_txt_ptr != nullptr ? on_txt_ptr : "")
{
}

CPluginControl_Continuous::CPluginControl_Continuous(OSType id, const char* names_ptr,
                                                     bool automatable_flag)
    : CPluginControl(id, names_ptr, automatable_flag)
{
}

const SPrefixEntry kStandardPrefixDict[] = {
    {1e-12, "p"}, {1e-9, "n"}, {1e-6, "u"}, {1e-3, "m"}, {1.0, ""},   {1e3, "k"},
    {1e6, "M"},   {1e9, "G"},  {1e12, "T"}, {1e15, "P"}, {1e18, "E"},
};
const int kStandardPrefixDictSize =
    int(sizeof(kStandardPrefixDict) / sizeof(kStandardPrefixDict[0]));

namespace
{
constexpr double CONTROL_SPAN = 4294967295.0;  // INT32_MAX - INT32_MIN
}

CPluginControl_Linear::CPluginControl_Linear(OSType id, const char* names_ptr, double min_val,
                                             double max_val, double step, double default_val,
                                             bool                automatable_flag,
                                             const SPrefixEntry* prefix_begin_ptr,
                                             const SPrefixEntry* prefix_end_ptr)
    : CPluginControl_Continuous(id, names_ptr, automatable_flag), _min(min_val), _max(max_val),
      _step(step), _prefix_begin_ptr(prefix_begin_ptr), _prefix_end_ptr(prefix_end_ptr)
{
    init_value(ConvertContinuousToControl(default_val));
}

int32_t CPluginControl_Linear::ConvertContinuousToControl(double continuous) const noexcept
{
    const double span = _max - _min;
    // An empty, reversed, NaN or infinite span would make the division below meaningless; the
    // negated test is what catches NaN.
    if (!(span > 0) || !std::isfinite(span)) { return INT32_MIN; }
    double pos = (continuous - _min) / span;
    if (!(pos > 0)) { pos = 0; }  // NaN too
    if (pos > 1) { pos = 1; }
    // Rounds to the nearest step. With a range of 0 to 10, 5 gives pos 0.5, then 2147483648 after
    // the floor, then control 0; 10 gives exactly INT32_MAX.
    const double ctrl = std::floor(pos * CONTROL_SPAN + 0.5) + double(INT32_MIN);
    return int32_t(ctrl >= double(INT32_MAX) ? double(INT32_MAX) : ctrl);
}

double CPluginControl_Linear::ConvertControlToContinuous(int32_t control) const noexcept
{
    // Subtracting in double avoids the overflow that 32-bit integers would have. INT32_MIN gives 0
    // and INT32_MAX gives 1.
    const double pos = (double(control) - double(INT32_MIN)) / CONTROL_SPAN;
    return _min + pos * (_max - _min);
}
