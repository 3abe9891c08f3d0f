#pragma once

#include "editor/panes/common/GuiMiscMgrBase.h"

// Side manager that turns its control's position into the transition time of the editor's
// preset loads with interpolation: 0 to 256 beats on an exponential scale, in seconds at the
// DSP part's tempo. GUI thread only.
class MalvarinTimeMiscMgr final : public GuiMiscMgrBase
{
public:
    static constexpr double SCALE_K   = 11.090354888959125;  // ln 65536
    static constexpr double MAX_BEATS = 256;

    // Without an editor (before init) nothing happens.
    void misc_change_num_val(double val, int priority) override;

    // Beats of a position; the position is taken in single precision.
    static double conv_pos_to_beats(double val) noexcept;
};
