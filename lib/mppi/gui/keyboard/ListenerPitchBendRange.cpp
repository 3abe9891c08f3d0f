#include "mppi/gui/keyboard/ListenerPitchBendRange.h"

#include "basic/fnc.h"
#include "mppi/midi/MidiGuiKbdMgrInterface.h"

#include <algorithm>

namespace mppi
{

const float ListenerPitchBendRange::_value_arr[3] = {2.f, 12.f, 24.f};

double ListenerPitchBendRange::change_num_val_user(double val, int)
{
    // Limited before rounding so that no value, NaN included, can index past the table.
    const double v     = (val >= 0.0) ? std::min(val, 1.0) : 0.0;
    const int    index = basic::round_int(2 * v);
    _mgr.set_pitch_bend_range_user(_value_arr[index]);
    return val;
}

}  // namespace mppi
