/*
 * Fills in the s-plane coefficients of a shelf, or of a plain low-pass at construction, and
 * transforms them at once, so a later change of level or frequency needs another make_ call.
 */
#include "dsp/filter/Shelf.h"

namespace dsp
{

Shelf::Shelf() noexcept
{
    _sb[0] = 1.f;
    _sb[1] = 0.f;
    _sa[0] = 1.f;
    _sa[1] = 1.f;
    transform_s_to_z();
}

void Shelf::make_low_shelf() noexcept
{
    _sb[0] = _level;
    _sb[1] = 1.f;
    _sa[0] = 1.f;
    _sa[1] = 1.f;
    transform_s_to_z();
}

void Shelf::make_high_shelf() noexcept
{
    _sb[0] = 1.f;
    _sb[1] = _level;
    _sa[0] = 1.f;
    _sa[1] = 1.f;
    transform_s_to_z();
}

}  // namespace dsp
