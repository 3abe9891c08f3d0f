#include "dsp/filter/Filter2p.h"

#include <algorithm>
#include <cstring>

namespace dsp
{

const char* const Filter2p::TYPE_NAME_0[Type_NBR_ELT] = {"Low-pass", "High-pass", "Resonator",
                                                         "Band-pass"};

Filter2p::Filter2p() noexcept { update_eq(); }

void Filter2p::update_eq() noexcept
{
    // Every type shares the denominator s^2 + s/Q + 1.
    const auto set_s = [this](float b0, float b1, float b2, float q)
    {
        _sb[0] = b0;
        _sb[1] = b1;
        _sb[2] = b2;
        _sa[0] = 1.f;
        _sa[1] = 1.f / q;
        _sa[2] = 1.f;
    };
    switch (_type)
    {
    case Type_LOW_PASS: set_s(1.f, 0.f, 0.f, std::max(_val_1, MIN_SHAPE_VAL)); break;
    case Type_HIGH_PASS: set_s(0.f, 0.f, 1.f, std::max(_val_1, MIN_SHAPE_VAL)); break;
    case Type_RESONATOR:
    {
        const float q = std::max(_val_2, MIN_SHAPE_VAL);
        set_s(1.f, _val_1 / q, 1.f, q);
        break;
    }
    case Type_BAND_PASS:
    {
        const float q = std::max(_val_2, MIN_SHAPE_VAL);
        set_s(0.f, _val_1 / q, 0.f, q);
        break;
    }
    default: break;  // unknown type: keep the current design
    }
    transform_s_to_z();
}

void Filter2p::update_eq(DesignCache& cache) noexcept
{
    // An unknown type keeps the current design: not a function of these inputs.
    if (_type < 0 || _type >= Type_NBR_ELT)
    {
        update_eq();
        return;
    }
    const float in[4] = {_val_1, _val_2, _f0, _sample_freq};
    if (cache._valid_flag && cache._type == _type && std::memcmp(cache._in, in, sizeof(in)) == 0)
    {
        std::memcpy(_sb, cache._sb, sizeof(_sb));
        std::memcpy(_sa, cache._sa, sizeof(_sa));
        std::memcpy(_b, cache._b, sizeof(_b));
        std::memcpy(_a, cache._a, sizeof(_a));
        return;
    }
    update_eq();
    cache._valid_flag = true;
    cache._type       = _type;
    std::memcpy(cache._in, in, sizeof(in));
    std::memcpy(cache._sb, _sb, sizeof(_sb));
    std::memcpy(cache._sa, _sa, sizeof(_sa));
    std::memcpy(cache._b, _b, sizeof(_b));
    std::memcpy(cache._a, _a, sizeof(_a));
}

}  // namespace dsp
