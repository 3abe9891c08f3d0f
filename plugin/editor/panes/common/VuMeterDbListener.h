#pragma once

#include "pengui/ctrl/DefaultEventListener.h"

class ZDMalvarinDsp;

// Base of the listeners that feed a level meter from a level of the DSP object at the meter's
// refresh rate: -45 dB to +5 dB over the meter, and only moves beyond the precision are sent.
// Each refresh (a custom event of the meter) reads the level through refresh_val, which does
// nothing without a DSP object. GUI thread only.
class VuMeterDbListener : public pengui::DefaultEventListener
{
public:
    static constexpr int    FLAG_INDICATOR = 2;
    static constexpr double MIN_DB         = -45;
    static constexpr double RANGE_DB       = 50;

    explicit VuMeterDbListener(double last_pos) noexcept : _last_pos(last_pos) {}

    void set_dsp(ZDMalvarinDsp& dsp) noexcept { _dsp_ptr = &dsp; }
    // Null: the meter stays as it is.
    void           set_dsp_ptr(ZDMalvarinDsp* dsp_ptr) noexcept { _dsp_ptr = dsp_ptr; }
    ZDMalvarinDsp* use_dsp() const noexcept { return _dsp_ptr; }

    virtual void refresh_val() = 0;
    void         send_custom_event(long, void*) final { refresh_val(); }

    // Smallest change sent: 1 / p, or almost any change for p <= 0.
    void set_precision(float p) noexcept;

    // Meter position of a level: -45 dB to +5 dB over [0, 1].
    static double conv_level_to_pos(float level) noexcept;
    // Sends a position that moved by more than the precision.
    void send_pos(double pos);

    double get_precision() const noexcept { return _precision; }
    double get_last_pos() const noexcept { return _last_pos; }

private:
    ZDMalvarinDsp* _dsp_ptr = nullptr;  // not owned
    double         _last_pos;
    double         _precision = double(0.01f);
};
