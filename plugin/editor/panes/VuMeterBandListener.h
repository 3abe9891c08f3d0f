#pragma once

#include "pengui/ctrl/DefaultEventListener.h"

class ZDMalvarinDsp;

// Feeds a band strip's level meter from the band's input or output level in the DSP object, at
// the meter's refresh rate. The level is read without locking; a stale one delays the meter by
// one refresh. GUI thread only.
class VuMeterBandListener : public pengui::DefaultEventListener
{
public:
    static constexpr int    FLAG_INDICATOR = 2;
    static constexpr double MIN_DB         = -45;
    static constexpr double RANGE_DB       = 50;

    void set_dsp(ZDMalvarinDsp& dsp) noexcept { _dsp_ptr = &dsp; }
    void set_index_band(int band) noexcept { _band = band; }
    void set_type(int type) noexcept { _type = type; }
    // Smallest change sent: 1 / p, or almost any change for p <= 0.
    void set_precision(float p) noexcept;

    // Without a DSP object or a band, nothing happens.
    void refresh_val();
    void send_custom_event(long event, void* data_ptr) override;

    // Meter position of a level: -45 dB to +5 dB over [0, 1].
    static double conv_level_to_pos(float level) noexcept;
    // Sends a position that moved by more than the precision.
    void send_pos(double pos);

    double get_precision() const noexcept { return _precision; }

private:
    ZDMalvarinDsp* _dsp_ptr   = nullptr;  // not owned
    int            _band      = -1;
    int            _type      = -1;
    double         _last_pos  = -1.0;
    double         _precision = double(0.01f);
};
