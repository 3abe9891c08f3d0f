#pragma once

#include "dsp/filter/BiquadS.h"

#include <cstdint>

namespace dsp
{

// Second-order filter of one of four types, designed in the s-plane from two shape values:
//   low-pass   1 / (s^2 + s/Q + 1)                       val_1 = Q
//   high-pass  s^2 / (s^2 + s/Q + 1)                     val_1 = Q
//   resonator  (s^2 + (G/Q) s + 1) / (s^2 + s/Q + 1)     val_1 = G (gain at f0), val_2 = Q
//   band-pass  (G/Q) s / (s^2 + s/Q + 1)                 val_1 = G (gain at f0), val_2 = Q
// Owners write _type, the shape values, _f0 and _sample_freq, then call update_eq(); the memory
// carries over so parameters can change between blocks.
class Filter2p : public BiquadS
{
public:
    enum Type : int32_t
    {
        Type_LOW_PASS = 0,
        Type_HIGH_PASS,
        Type_RESONATOR,
        Type_BAND_PASS,

        Type_NBR_ELT
    };

    static const char* const TYPE_NAME_0[Type_NBR_ELT];

    // Smallest Q or gain used by the design: a shape value of 0 would put an infinite
    // coefficient into the filter.
    static constexpr float MIN_SHAPE_VAL = 1e-6f;

    Filter2p() noexcept;

    void update_eq() noexcept;

    // The last design made through it: filters that often share their settings (the voices
    // following one LFO) design once per distinct setting. Owner's thread only.
    struct DesignCache
    {
        bool  _valid_flag = false;
        Type  _type       = Type_LOW_PASS;
        float _in[4]      = {};  // val_1, val_2, f0, sample rate
        float _sb[3]      = {};
        float _sa[3]      = {};
        float _b[3]       = {};
        float _a[3]       = {};
    };
    // update_eq(), or the cache's coefficients when its design had the same type and the same
    // bits in both shape values, f0 and the rate: the same result either way.
    void update_eq(DesignCache& cache) noexcept;

    Type  _type  = Type_RESONATOR;
    float _val_1 = 1.f;
    float _val_2 = 1.f;
};

}  // namespace dsp
