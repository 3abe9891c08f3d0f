/*
 * Converts levels to meter positions and forwards those that moved far enough.
 */
#include "editor/panes/common/VuMeterDbListener.h"

#include "pengui/ctrl/ControlInterface.h"

#include <algorithm>
#include <cmath>

void VuMeterDbListener::set_precision(float p) noexcept
{
    _precision = (p > 0) ? double(1.0f / p) : 1e-9;
}

double VuMeterDbListener::conv_level_to_pos(float level) noexcept
{
    const double db = 20 * std::log10(std::max(double(level), 1e-6));
    return std::clamp((db - MIN_DB) / RANGE_DB, 0.0, 1.0);
}

void VuMeterDbListener::send_pos(double pos)
{
    // The distance is taken from the last position sent, so small steps add up until they exceed
    // the precision.
    if (std::fabs(pos - _last_pos) <= _precision || !has_ci()) { return; }
    use_ci().set_val_user(pos, FLAG_INDICATOR);
    _last_pos = pos;
}
