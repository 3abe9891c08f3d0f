/*
 * Derives the s-domain numerator _sb and denominator _sa of a second-order filter from its type
 * and shape values, then has transform_s_to_z convert them. The index is the power of s. The
 * constructor runs this once, so a new object starts with a complete design; later changes of type
 * or shape take effect only through another update_eq.
 */
#include "dsp/Filter2p.h"

#include <algorithm>

namespace dsp
{

const char* const Filter2p::TYPE_NAME_0[Type_NBR_ELT] = {"Low-pass", "High-pass", "Resonator",
                                                         "Band-pass"};

Filter2p::Filter2p() noexcept { update_eq(); }

void Filter2p::update_eq() noexcept
{
    switch (_type)
    {
    case Type_LOW_PASS:
        _sb[0] = 1.f;
        _sb[1] = 0.f;
        _sb[2] = 0.f;
        _sa[0] = 1.f;
        // The lower bound keeps the division finite for a zero or negative shape value.
        _sa[1] = 1.f / std::max(_val_1, MIN_SHAPE_VAL);
        _sa[2] = 1.f;
        break;
    case Type_HIGH_PASS:
        _sb[0] = 0.f;
        _sb[1] = 0.f;
        _sb[2] = 1.f;
        _sa[0] = 1.f;
        _sa[1] = 1.f / std::max(_val_1, MIN_SHAPE_VAL);
        _sa[2] = 1.f;
        break;
    case Type_RESONATOR:
    {
        const float q = std::max(_val_2, MIN_SHAPE_VAL);
        _sb[0]        = 1.f;
        // At s = j the outer terms cancel and the gain is _val_1; far from there it tends to 1.
        _sb[1]        = _val_1 / q;
        _sb[2]        = 1.f;
        _sa[0]        = 1.f;
        _sa[1]        = 1.f / q;
        _sa[2]        = 1.f;
        break;
    }
    case Type_BAND_PASS:
    {
        const float q = std::max(_val_2, MIN_SHAPE_VAL);
        _sb[0]        = 0.f;
        // Same gain of _val_1 at s = j, but falling to 0 on both sides.
        _sb[1]        = _val_1 / q;
        _sb[2]        = 0.f;
        _sa[0]        = 1.f;
        _sa[1]        = 1.f / q;
        _sa[2]        = 1.f;
        break;
    }
    default:
        break;  // unknown type: keep the current design
    }
    transform_s_to_z();
}

}  // namespace dsp
