#pragma once

#include "engine/AudioBus.h"

#include "dsp/delay/InterpFncFiniteAsym.h"
#include "dsp/dyn/RmsDetector.h"
#include "dsp/filter/Filter2p.h"
#include "dsp/mix/Avx2.h"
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
    ~OscSub() = default;

    // Buffer 0 (oscillator 1) and 2 (sub) of the bus, unless set_lane_buffers() names others.
    void set_buffers(AudioBus& bus) noexcept
    {
        _bus_ptr = &bus;
        set_lane_buffers(bus[AudioBusIdx_OSC_1].data(), bus[AudioBusIdx_SUB].data());
        update_in_shaper_flag();
    }
    void set_lane_buffers(float* osc_1_ptr, float* sub_ptr) noexcept
    {
        _osc_1_ptr = osc_1_ptr;
        _sub_ptr   = sub_ptr;
    }
    void set_sample_freq(float fs) noexcept;
    void set_osc_freq(float hz) noexcept;
    // The drive scale it implies is shared, lock-free, with the sub told the same value last.
    void set_brightness(float b) noexcept;
    void set_amp(float a) noexcept
    {
        _amp = a;
        update_in_shaper_flag();
    }
    void set_filter_freq(float hz) noexcept;
    void set_filter_type(dsp::Filter2p::Type type) noexcept;

    // Reads oscillator 1 in bus buffer 0 (when it sounds), writes the sub into buffer 2.
    void generate_sound(long nbr_spl, bool osc_1_flag) noexcept;
    void mix_sub_into_osc_1(long nbr_spl) noexcept;

    // generate_sound() in the fast loops' form, calling src(k) once per sample in order
    // beside the sub's rotation: the caller can make oscillator 1 in the same loop, so that
    // its recursions overlap with the rotation. Oscillator 1 must be in its buffer at the end.
    template <class Src> void generate_sound_from(long nbr_spl, bool osc_1_flag, Src&& src);

    // For an owner that rotates and analyses several subs side by side in one loop: the state
    // it steps (stored back by the owner), whether this block analyses oscillator 1, and the
    // shaper over the block's sines with the level the owner measured. Oscillator 1 sounds.
    dsp::OscSinCosEuler& use_phasor() noexcept { return _phasor; }
    dsp::Filter2p&       use_ana_filter() noexcept { return _ana_filter; }
    dsp::RmsDetector&    use_level_det() noexcept { return _level_det; }
    const dsp::Filter2p& use_ana_filter() const noexcept { return _ana_filter; }
    const dsp::RmsDetector& use_level_det() const noexcept { return _level_det; }
    bool                 is_analysing() const noexcept { return _brightness >= 0.001f; }
    void shape_measured(const float sin_arr[], long nbr_spl, float level) noexcept;
    // shape_measured() then mix_sub_into_osc_1(), with the same results.
    void shape_measured_and_mix(const float sin_arr[], long nbr_spl, float level) noexcept;

    // The block's drive and gain, reached at its end, and their steps per sample.
    struct Ramps
    {
        float _drive, _gain, _drive_step, _gain_step;
    };
    // What the ramps start from, for an owner that works out several subs' ramps side by side
    // with the operations of shape_measured() (drive = base + level x scale, and so on).
    float get_drive_scale() const noexcept { return _drive_scale; }
    // The drive, then the gain, in one run.
    const float* get_prev_pair() const noexcept { return &_prev_drive; }
    // shape_measured_and_mix() from those ramps, the phasor normalised by the owner already.
    void  shape_ramped_and_mix(const float sin_arr[], long nbr_spl, const Ramps& ramps) noexcept;
    // shape_ramped_and_mix() of nbr_subs subs in turn, each with its sines and ramps, in one call;
    // in line, so that the owner's call goes straight to the shaper.
    static void shape_ramped_and_mix_n(OscSub* const sub_arr[], const float* const sin_arr[],
                                       int nbr_subs, long nbr_spl, const Ramps ramp_arr[]) noexcept
    {
        if (dsp::has_avx2())
        {
            shape_ramped_and_mix_avx2(sub_arr, sin_arr, nbr_subs, nbr_spl, ramp_arr);
            return;
        }
        shape_ramped_and_mix_each(sub_arr, sin_arr, nbr_subs, nbr_spl, ramp_arr);
    }

    // The ramps of four subs in rows, one sub per lane: as a quad of voices works them out.
    struct RampRows
    {
        alignas(16) float _drive[4];
        alignas(16) float _gain[4];
        alignas(16) float _prev_drive[4];  // the subs' get_prev_pair()
        alignas(16) float _prev_gain[4];
        alignas(16) float _drive_step[4];
        alignas(16) float _gain_step[4];
    };
    // The sines of four subs, one row each: one base and fixed offsets, no pointers to gather.
    using SinRows = float[4][AudioBusBuf::size()];
    // shape_ramped_and_mix_n() of four subs from their rows. Where all four mix in the AVX2
    // shaper's loop, one loop shapes them all with nothing asked sub by sub.
    static void shape_ramped_and_mix_4(OscSub* const sub_arr[4], const SinRows& sin_rows,
                                       long nbr_spl, const RampRows& rows) noexcept
    {
        if (dsp::has_avx2() && (sub_arr[0]->_in_shaper_flag & sub_arr[1]->_in_shaper_flag &
                                sub_arr[2]->_in_shaper_flag & sub_arr[3]->_in_shaper_flag))
        {
            shape_mixed_4_avx2(sub_arr, sin_rows, nbr_spl, rows);
            return;
        }
        const Ramps  ramp_arr[4] = {rows_lane(rows, 0), rows_lane(rows, 1), rows_lane(rows, 2),
                                    rows_lane(rows, 3)};
        const float* sin_arr[4]  = {sin_rows[0], sin_rows[1], sin_rows[2], sin_rows[3]};
        shape_ramped_and_mix_n(sub_arr, sin_arr, 4, nbr_spl, ramp_arr);
    }

    void kill_ramps() noexcept;
    void clear_buffers() noexcept;

    // The amp held over the block (mix_sub_into_osc_1() at a constant gain) and a bus to mix
    // into: the AVX2 shaper can add the sub into oscillator 1 in its loop.
    bool mixes_in_shaper() const noexcept { return _in_shaper_flag; }

private:
    // Kept by the three writers of what mixes_in_shaper() reads, so that the shaper of every
    // block reads one flag.
    void update_in_shaper_flag() noexcept
    {
        _in_shaper_flag = _amp == _prev_amp && _amp + _prev_amp > 1e-6f && _bus_ptr != nullptr;
    }
    // Measures oscillator 1's level (the fast form in one loop) and sets the ramps from it.
    Ramps start_ramps(long nbr_spl, bool osc_1_flag, bool fast_flag) noexcept;
    Ramps ramps_for_level(long nbr_spl, float level, float base) const noexcept;
    void  end_ramps(const Ramps& ramps) noexcept;
    // Oscillator 1's level, then the drive and gain ramps and the shaper over a block of sines.
    void  shape_block(const float sin_arr[], long nbr_spl, bool osc_1_flag) noexcept;
    // The same with the rotation in the shaper's loop, for a sub that runs alone.
    void  rotate_and_shape(long nbr_spl, bool osc_1_flag) noexcept;
    Ramps measured_ramps(long nbr_spl, float level) const noexcept;
    // The ramps and the shaper over a block of sines; the phasor already stands at its end.
    void  shape_array(const float sin_arr[], long nbr_spl, const Ramps& ramps) noexcept;
    // The same after the phasor's normalisation; with mix_ptr (AVX2 only), the results also
    // go into it at gain amp.
    void  shape_normalised(const float sin_arr[], long nbr_spl, const Ramps& ramps,
                           float mix_ptr[] = nullptr, float amp = 0.f) noexcept;
    static void shape_ramped_and_mix_avx2(OscSub* const sub_arr[], const float* const sin_arr[],
                                          int nbr_subs, long nbr_spl,
                                          const Ramps ramp_arr[]) noexcept;
    static void shape_mixed_4_avx2(OscSub* const sub_arr[4], const SinRows& sin_rows,
                                   long nbr_spl, const RampRows& rows) noexcept;
    static Ramps rows_lane(const RampRows& rows, int j) noexcept
    {
        return {rows._drive[j], rows._gain[j], rows._drive_step[j], rows._gain_step[j]};
    }
    static void shape_ramped_and_mix_each(OscSub* const sub_arr[], const float* const sin_arr[],
                                          int nbr_subs, long nbr_spl,
                                          const Ramps ramp_arr[]) noexcept;

    // In the order a block reads them, the settings last.
    AudioBus*           _bus_ptr        = nullptr;
    float*              _osc_1_ptr      = nullptr;
    float*              _sub_ptr        = nullptr;
    float               _brightness     = 0.f;  // drive amount, normally 0..1
    float               _drive_scale    = 1.f;  // fast_exp2(6 * _brightness)
    float               _amp            = 1.f;  // gain of the copy added to the left channel
    float               _prev_amp       = 1.f;
    float               _prev_drive     = 1.f;
    float               _prev_gain      = 1.f;
    bool                _in_shaper_flag = false;  // mixes_in_shaper(), without a bus
    dsp::OscSinCosEuler _phasor;
    dsp::RmsDetector    _level_det;
    dsp::Filter2p       _ana_filter;  // band in which oscillator 1's level is measured
    float               _sample_freq = 44100.f;  // Hz
    float               _freq        = 1000.f;   // Hz
};

template <class Src> void OscSub::generate_sound_from(long nbr_spl, bool osc_1_flag, Src&& src)
{
    if (nbr_spl <= 0 || _bus_ptr == nullptr) { return; }
    // The rotation alone first, with the caller's work beside it; the shaper then runs over
    // the block four samples at a time.
    alignas(16) float sin_arr[AudioBusBuf::size()];
    const float       sc = _phasor.get_step_cos();
    const float       ss = _phasor.get_step_sin();
    float             c  = _phasor.get_cos();
    float             s  = _phasor.get_sin();
    for (long k = 0; k < nbr_spl; ++k)
    {
        src(k);
        sin_arr[k]     = s;
        const float cn = c * sc - s * ss;
        const float sn = c * ss + s * sc;
        c              = cn;
        s              = sn;
    }
    _phasor.set_pos(c, s);
    shape_block(sin_arr, nbr_spl, osc_1_flag);
}
