/*
 * Maps a control position to beats on an exponential curve, converts them to seconds with the
 * editor's time unit and stores them as the preset transition time.
 */
#include "editor/panes/misc/MalvarinTimeMiscMgr.h"

#include "editor/ZDMalvarinGui.h"
#include "presets/mgr/ZdmPresetMgr.h"

#include "mppi/core/prog/PresetStLdData.h"
#include "mppi/units/TimeUnit.h"

#include <cmath>

double MalvarinTimeMiscMgr::conv_pos_to_beats(double val) noexcept
{
    const double v = double(float(val));
    // Subtracting 1 above and below pins the ends: 0 gives 0 beats and 1 gives 256. The middle,
    // 0.5, gives 256 * 255 / 65535, just under 1 beat, so half the travel serves short times.
    return MAX_BEATS * (std::exp(SCALE_K * v) - 1) / (std::exp(SCALE_K) - 1);
}

void MalvarinTimeMiscMgr::misc_change_num_val(double val, int)
{
    ZDMalvarinGui* gui_ptr = use_gui();
    if (gui_ptr == nullptr) { return; }
    const mppi::TimeUnit unit(gui_ptr->get_time_unit());
    const double         sec = unit.convert_beats_to_time(conv_pos_to_beats(val));
    gui_ptr->use_preset_mgr().use_stld_data().set_transition_time(float(sec));
}
