#pragma once

#include "editor/panes/common/PotFadeSet.h"

#include <cstdint>

// Dims the nine pots of a band strip while their setting has no effect. Content reasons (link,
// filter type, distortion gain, mono output) and the strip's inactivity are kept in separate
// masks, so one does not undo the other. GUI thread only.
class GuiBandCtrlMgr
{
public:
    enum CtrlOffset : int
    {
        CtrlOffset_DLY_FADER = 0,
        CtrlOffset_CUTOFF,
        CtrlOffset_RESO,
        CtrlOffset_FATNESS,
        CtrlOffset_DIST_GAIN,
        CtrlOffset_DIST_TYPE,
        CtrlOffset_DIST_DENSITY,
        CtrlOffset_GAIN,
        CtrlOffset_PAN,

        CtrlOffset_NBR_ELT
    };
    using Pots                              = PotFadeSet<CtrlOffset_NBR_ELT>;
    static constexpr uint32_t INACTIVE_MASK = Pots::ALL_MASK;  // 511
    static constexpr float    DIMMED        = Pots::FADED;

    virtual ~GuiBandCtrlMgr() = default;

    void init(pengui::PotInterface& dly_fader, pengui::PotInterface& cutoff,
              pengui::PotInterface& reso, pengui::PotInterface& fatness,
              pengui::PotInterface& dist_gain, pengui::PotInterface& dist_type,
              pengui::PotInterface& dist_density, pengui::PotInterface& gain,
              pengui::PotInterface& pan) noexcept;
    void set_ctrl_transparent(CtrlOffset offset, bool flag);
    void set_activity(bool active_flag);
    // Nothing before init.
    void update_display();

    uint32_t get_transparent_mask() const noexcept { return _transparent_mask; }
    uint32_t get_inactive_mask() const noexcept { return _inactive_mask; }

private:
    Pots     _pots;
    uint32_t _transparent_mask = 0;
    uint32_t _inactive_mask    = 0;
};
