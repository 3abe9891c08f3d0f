#pragma once

#include "dsp/lfo/LfoOscChaosin.h"
#include "dsp/lfo/LfoOscNPhase.h"
#include "dsp/lfo/LfoOscNoiseLp.h"
#include "dsp/lfo/LfoOscNoiseWhite.h"
#include "dsp/lfo/LfoOscPeriodic.h"

#include <algorithm>
#include <cstddef>

namespace dsp
{

// The complete modulation LFO: one of ten shapes, then optional sample-and-hold and smoothing.
// The shape object lives inside the module and is replaced in place, so nothing here ever
// allocates. Audio thread only.
//
// Shape index: 0 sine, 1 triangle, 2 square, 3 rising saw, 4 half-cosine, 5 white noise,
// 6 brown noise, 7 red noise, 8 n-phase sine, 9 chaotic sine.
class LfoModule
{
public:
    static constexpr int NBR_TYPES = 10;

    LfoModule() noexcept;
    LfoModule(const LfoModule& other) noexcept;
    LfoModule& operator=(const LfoModule& other) noexcept;
    ~LfoModule();

    // An index outside 0 to 9 is refused and the current shape kept.
    void set_type(int type) noexcept;
    int  get_type() const noexcept { return _type; }

    void set_sample_freq(float fs) noexcept;
    void set_period(float period) noexcept;
    void set_variation(int index, float val) noexcept;  // index 0 or 1
    bool is_using_variation(int index) const noexcept
    {
        return _osc_ptr->is_using_variation(index);
    }
    void  set_phase(double phase) noexcept;
    void  tick(long nbr_spl) noexcept;
    // count tick(nbr_spl) calls in a row: one call into the shape when it neither holds nor
    // smooths.
    void  tick_repeat(long nbr_spl, long count) noexcept;
    float get_val() const noexcept;
    void  clear_buffers() noexcept;

    // Call after writing _snh or _smooth.
    void update_snh() noexcept;
    void update_smooth() noexcept;
    void apply_osc_settings() noexcept;

    const LfoOscInterface& use_osc() const noexcept { return *_osc_ptr; }
    double                 get_hold_phase() const noexcept { return _hold_phase; }
    double                 get_hold_step() const noexcept { return _hold_step; }
    bool                   is_holding() const noexcept { return _hold_flag; }
    bool                   is_smoothing() const noexcept { return _smooth_flag; }
    long                   get_nbr_refused_types() const noexcept { return _nbr_refused_types; }

    float _snh    = 0.f;  // sample-and-hold length in periods; on above 1e-6
    float _smooth = 0.f;  // smoothing time in periods; on above 0

private:
    static constexpr std::size_t STORAGE_SIZE = std::max(
        {sizeof(LfoOscSin), sizeof(LfoOscTriangle), sizeof(LfoOscSquare), sizeof(LfoOscSaw),
         sizeof(LfoOscHalfCos), sizeof(LfoOscNoiseWhite), sizeof(LfoOscNoiseBrown),
         sizeof(LfoOscNoiseRed), sizeof(LfoOscNPhase), sizeof(LfoOscChaosin)});
    static constexpr std::size_t STORAGE_ALIGN =
        std::max({alignof(LfoOscSin), alignof(LfoOscNoiseWhite), alignof(LfoOscNoiseBrown),
                  alignof(LfoOscNoiseRed), alignof(LfoOscNPhase), alignof(LfoOscChaosin)});

    // Builds the shape in the storage, default-constructed or as a copy of src_ptr (same type).
    void construct_osc(int type, const LfoOscInterface* src_ptr) noexcept;
    void destroy_osc() noexcept;
    void run_segment(long nbr_spl) noexcept;

    alignas(STORAGE_ALIGN) std::byte _storage[STORAGE_SIZE];
    LfoOscInterface* _osc_ptr = nullptr;  // the shape inside _storage

    float  _sample_freq       = 44100.f;
    float  _period            = 1.f;
    float  _var_arr[2]        = {0.f, 0.f};
    int    _type              = -1;  // -1 only while no shape exists
    double _hold_phase        = 0.0;
    double _hold_step         = 0.0;  // 1 / (period x _snh x sample rate); 0 when off
    float  _held_val          = 0.f;
    float  _smoothed_val      = 0.f;
    float  _smooth_coef       = 0.f;  // pole per sample; 0 when off
    bool   _hold_flag         = false;
    bool   _smooth_flag       = false;
    long   _nbr_refused_types = 0;
};

}  // namespace dsp
