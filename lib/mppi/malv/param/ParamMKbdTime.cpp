/*
 * Converts the morph time between normalized value and beats with the shared beat helpers, and
 * prints and scans it through a TimeUnit reached by pointer, so the text follows changes to that
 * unit without a new init.
 */
#include "mppi/malv/param/ParamMKbdTime.h"

#include "basic/fnc.h"
#include "mppi/units/BeatsParamFnc.h"

namespace mppi
{

template <TimeUnit::BasicUnitType BUT>
void ParamMKbdTime<BUT>::init(double val_nat, int category, TimeUnit& unit)
{
    // Only the address is kept, so the unit must stay alive as long as this parameter uses it.
    _unit_ptr = &unit;
    init_base(val_nat, category);
}

template <TimeUnit::BasicUnitType BUT>
void ParamMKbdTime<BUT>::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Malvarin morph time", max_len);
}

template <TimeUnit::BasicUnitType BUT>
void ParamMKbdTime<BUT>::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, (_unit_ptr != nullptr) ? _unit_ptr->get_unit_txt_0() : "", max_len);
}

template <TimeUnit::BasicUnitType BUT> double ParamMKbdTime<BUT>::denormalize_val(float val) const
{
    return beats_from_norm_exp256(val);
}

template <TimeUnit::BasicUnitType BUT> float ParamMKbdTime<BUT>::normalize_val(double val) const
{
    return norm_from_beats_exp256(val);
}

template <TimeUnit::BasicUnitType BUT>
void ParamMKbdTime<BUT>::do_print_val(char* txt_0, long max_len, double val) const
{
    // Until a unit is given, a default TimeUnit stands in.
    print_beats((_unit_ptr != nullptr) ? *_unit_ptr : TimeUnit(), txt_0, max_len, val);
}

template <TimeUnit::BasicUnitType BUT>
double ParamMKbdTime<BUT>::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    return scan_beats((_unit_ptr != nullptr) ? *_unit_ptr : TimeUnit(), txt_0, ok_flag, 0.0, 256.0);
}

// The member bodies are visible only in this source file, so other files need this instantiation
// to link.
template class ParamMKbdTime<TimeUnit::BasicUnitType_BEATS>;

}  // namespace mppi
