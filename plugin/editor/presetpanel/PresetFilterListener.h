#pragma once

#include "mppi/core/prog/PresetListenerBase.h"

// One exclusion switch of the preset browser: on sets its groups in the browser's exclusion
// filter (the destination keeps them), off clears them. Editor thread only.
class PresetFilterListener : public mppi::PresetListenerBase
{
public:
    void set_filter_flag(long mask) noexcept { _mask = mask; }
    long get_filter_flag() const noexcept { return _mask; }

    // Returns val unchanged.
    double change_num_val(double val, int priority) override;

private:
    long _mask = 0;
};
