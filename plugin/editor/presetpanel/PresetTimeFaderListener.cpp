/*
 * Maps a knob position to seconds on an exponential curve and back, and passes each new time to
 * the time box and the shared data.
 */
#include "editor/presetpanel/PresetTimeFaderListener.h"

#include "editor/presetpanel/PresetTimeDisplayListener.h"
#include "editor/presetpanel/ZdmPresetPaneToolkit.h"

#include "mppi/core/prog/PresetStLdData.h"

#include <cmath>

namespace
{

// ln 100: the curve spans two decades.
constexpr double CURVE_L = 4.605170185988092;

}  // namespace

double PresetTimeFaderListener::change_num_val(double val, int)
{
    ZdmPresetPaneToolkit& toolkit = ZdmPresetPaneToolkit::use_from(*this);
    const float           t       = float(denormalize_time(val));
    toolkit.use_time_display_listener().print_time(double(t));
    toolkit.use_stld_data().set_transition_time(t);
    return val;
}

double PresetTimeFaderListener::normalize_time(double t)
{
    // Inverse of denormalize_time: 9 s gives 9 / 99 * 99 + 1 = 10, and ln 10 / ln 100 = 0.5.
    return std::log(t / MAX_TIME * (std::exp(CURVE_L) - 1.0) + 1.0) / CURVE_L;
}

double PresetTimeFaderListener::denormalize_time(double p)
{
    return (std::exp(p * CURVE_L) - 1.0) / (std::exp(CURVE_L) - 1.0) * MAX_TIME;
}
