#pragma once

#include "engine/AudioBus.h"

#include "dsp/delay/InterpFncFiniteAsym.h"
#include "dsp/dyn/RmsDetector.h"
#include "dsp/filter/Filter2p.h"
#include "dsp/osc/OscSinCosEuler.h"

#include <cmath>

// Sub oscillator of a voice: a sine through an asymmetric tanh shaper whose drive
// ("brightness") follows the level of oscillator 1 in a chosen band, so the sub brightens with
// the sound above it. Writes bus buffer 2; mix_sub_into_osc_1 adds it to buffer 0.
// Drive, gain and amp changes ramp linearly over the next block. Audio thread only, after
// set_buffers; nothing allocates after construction.
class OscSub
{
public:
    struct DistTanh
    {
        double operator()(double x) const { return std::tanh(x); }
    };
    using Shaper = dsp::InterpFncFiniteAsym<-4, 4, DistTanh>;

    OscSub();  // builds the shared shaper table on first use (thread-safe)
    virtual ~OscSub() = default;

    void set_buffers(AudioBus& bus) noexcept { _bus_ptr = &bus; }
    void set_sample_freq(float fs) noexcept;
    void set_osc_freq(float hz) noexcept;
    void set_brightness(float b) noexcept { _brightness = b; }
    void set_amp(float a) noexcept { _amp = a; }
    void set_filter_freq(float hz) noexcept;
    void set_filter_type(dsp::Filter2p::Type type) noexcept;

    // Reads oscillator 1 in bus buffer 0 (when it sounds), writes the sub into buffer 2.
    void generate_sound(long nbr_spl, bool osc_1_flag) noexcept;
    void mix_sub_into_osc_1(long nbr_spl) noexcept;

    void kill_ramps() noexcept;
    void clear_buffers() noexcept;

private:
    dsp::OscSinCosEuler _phasor;
    dsp::Filter2p       _ana_filter;  // band in which oscillator 1's level is measured
    dsp::RmsDetector    _level_det;
    AudioBus*           _bus_ptr     = nullptr;
    float               _sample_freq = 44100.f;  // Hz
    float               _freq        = 1000.f;   // Hz
    float               _brightness  = 0.f;      // drive amount, normally 0..1
    float               _amp         = 1.f;      // gain of the copy added to the left channel
    float               _prev_amp    = 1.f;
    float               _prev_drive  = 1.f;
    float               _prev_gain   = 1.f;
};
