#pragma once

#include "editor/panes/common/VuMeterDbListener.h"

// Feeds a band strip's level meter from the band's input or output level in the DSP object, at
// the meter's refresh rate. The level is read without locking; a stale one delays the meter by
// one refresh. GUI thread only.
class VuMeterBandListener : public VuMeterDbListener
{
public:
    VuMeterBandListener() noexcept : VuMeterDbListener(-1.0) {}

    void set_index_band(int band) noexcept { _band = band; }
    void set_type(int type) noexcept { _type = type; }

    // Without a DSP object or a band, nothing happens.
    void refresh_val() override;

private:
    int _band = -1;
    int _type = -1;
};
