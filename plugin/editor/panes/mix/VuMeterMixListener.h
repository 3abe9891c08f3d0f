#pragma once

#include "editor/panes/common/VuMeterDbListener.h"

// Feeds a mix-input level meter of the oscillator pane from the mix stage's input level in the
// DSP object (0 first oscillator, 1 second, 2 sub oscillator, 3 ring modulation), read without
// locking at the meter's refresh rate. GUI thread only.
class VuMeterMixListener : public VuMeterDbListener
{
public:
    VuMeterMixListener() noexcept : VuMeterDbListener(0.0) {}

    void set_index_mix_input(int input) noexcept { _input = input; }

    // Without a DSP object or an input, nothing happens.
    void refresh_val() override;

    int get_index_mix_input() const noexcept { return _input; }

private:
    int _input = -1;
};
