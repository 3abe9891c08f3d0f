#pragma once

#include "mppi/gui/listen/MainParamCtrlListener.h"
#include "mppi/units/FreqUnit.h"

#include <vector>

// Listener of a cutoff knob: while frequencies are shown as notes, the knob has a notch at every
// semitone of its parameter's range. GUI thread only.
class CutoffCtrlListener : public virtual mppi::MainParamCtrlListener
{
public:
    static constexpr long MAX_UNIT_LEN = 128;

    double change_num_val(double val, int priority) override;

    void set_freq_unit(const mppi::FreqUnit& unit);
    // Needs the bound parameter.
    void   build_notch_list();
    void   post_build() { build_notch_list(); }
    double freq_to_norm_pos(double freq) const;

    const mppi::FreqUnit&      get_freq_unit() const noexcept { return _freq_unit; }
    const std::vector<double>& get_notch_list() const noexcept { return _notch_list; }

private:
    mppi::FreqUnit      _freq_unit;
    std::vector<double> _notch_list;
};
