/*
 * Keeps a BPM parameter and a time unit in step. force_tempo writes the unit and then runs
 * do_set_val, which picks the direction of the copy from the host flag: parameter to unit, or unit
 * to parameter followed by a listener call. The init that takes a unit has to come first, because
 * without one neither method does anything.
 */
#include "engine/voice/param/ParamTempo.h"

#include "basic/fnc.h"
#include "engine/voice/param/ParamTextFnc.h"
#include "mppi/units/TimeUnit.h"

#include <algorithm>
#include <cmath>

void ParamTempo::init(double val_nat, int category, mppi::TimeUnit& unit)
{
    // Kept as a plain pointer and not owned, so the unit must outlive this parameter.
    _unit_ptr = &unit;
    init_base(val_nat, category);
}

void ParamTempo::get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "Tempo", max_len);
}

void ParamTempo::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "BPM", max_len);
}

void ParamTempo::force_tempo(float bpm)
{
    if (_unit_ptr == nullptr) { return; }
    _unit_ptr->set_tempo(bpm);
    do_set_val();
}

void ParamTempo::do_set_val()
{
    if (_unit_ptr == nullptr) { return; }
    if (!can_host_do_tempo())
    {
        _unit_ptr->set_tempo(get_val_nat());
        return;
    }
    // Follow the host; the tolerance keeps a float round trip from notifying again.
    const float t = float(_unit_ptr->get_tempo());
    if (std::fabs(double(t) - get_val_nat()) <= 0.0001) { return; }
    store_val_nat(t);
    do_set_val();
    notify_listener();
}

void ParamTempo::do_print_val(char* txt_0, long max_len, double val) const
{
    print_num_cut(txt_0, max_len, "%.3f", val, 7);
}

double ParamTempo::do_scan_val(const char* txt_0, bool& ok_flag) const
{
    double bpm = 0;
    if (!scan_num(txt_0, bpm)) { return 0; }
    ok_flag = true;
    // A number outside the range is accepted and pulled in: 300 gives 240.
    return std::clamp(bpm, 60.0, 240.0);
}
