/*
 * Produces one decaying segment by multiplying an offset from an asymptote by a fixed coefficient
 * per sample. The setup calls choose the asymptote through place() and then take the length from
 * the caller or from count_spl(). Writing, multiplying and skipping blocks all advance the same
 * offset and remaining count, so they can follow one another within a segment.
 */
#include "dsp/dyn/EnvRCSection.h"

#include "basic/fnc.h"

#include <cmath>

namespace dsp
{

void EnvRCSection::setup(float target, float coef, float margin, long nbr_spl) noexcept
{
    // Read before place() moves the asymptote, since the value exists only as offset plus
    // asymptote.
    const float val = get_val();
    _target         = target;
    _coef           = coef;
    _margin         = margin;
    place(val);
    _remaining = int32_t(nbr_spl);
}

void EnvRCSection::setup(float target, float coef, float margin) noexcept
{
    setup_and_set_val(target, coef, margin, get_val());
}

void EnvRCSection::set_val(float val) noexcept
{
    // The asymptote depends on which side of the target the value lies, so it is placed again
    // before the samples are counted.
    place(val);
    _remaining = count_spl();
}

void EnvRCSection::setup_and_set_val(float target, float coef, float margin, float val) noexcept
{
    _target = target;
    _coef   = coef;
    _margin = margin;
    set_val(val);
}

template <class Op> void EnvRCSection::run_block(float buf_ptr[], long nbr_spl, Op op) noexcept
{
    if (nbr_spl <= 0) { return; }
    const long k = (_remaining < nbr_spl) ? _remaining : nbr_spl;
    // The decay runs in double within a block, so float rounding enters once per block and not
    // once per sample. Each value is used before it is multiplied, so the first output is the
    // current value.
    double     a = _offset;
    for (long pos = 0; pos < k; ++pos)
    {
        op(buf_ptr[pos], float(a + _asymptote));
        a *= _coef;
    }
    _remaining -= int32_t(k);
    _offset         = float(a);
    const float val = _offset + _asymptote;
    for (long pos = k; pos < nbr_spl; ++pos) { op(buf_ptr[pos], val); }
}

void EnvRCSection::process_block(float dst_ptr[], long nbr_spl) noexcept
{
    run_block(dst_ptr, nbr_spl, [](float& d, float v) { d = v; });
}

void EnvRCSection::process_block_mul(float buf_ptr[], long nbr_spl) noexcept
{
    run_block(buf_ptr, nbr_spl, [](float& d, float v) { d *= v; });
}

void EnvRCSection::skip_block(long nbr_spl) noexcept
{
    if (nbr_spl <= 0) { return; }
    // An endless section's value never moves, not even when its count runs out.
    if (_coef >= 1.f)
    {
        _remaining = (_remaining > nbr_spl) ? _remaining - int32_t(nbr_spl) : 0;
        return;
    }
    if (_remaining <= nbr_spl)
    {
        // The skipped span reaches the end, so the value is put on the target itself: offset plus
        // asymptote then gives the target.
        _remaining = 0;
        _offset    = _target - _asymptote;
        return;
    }
    if (_coef != 1.f)
    {
        // coef^n by squaring: cost grows with log n only.
        float res = 1.f;
        float pwr = _coef;
        for (unsigned long bits = (unsigned long)nbr_spl; bits != 0; bits >>= 1)
        {
            if ((bits & 1) != 0) { res *= pwr; }
            pwr *= pwr;
        }
        _offset *= res;
    }
    _remaining -= int32_t(nbr_spl);
}

void EnvRCSection::place(float val) noexcept
{
    _asymptote       = _target;
    const float diff = val - _target;
    const float dist = std::fabs(diff);
    if (dist <= 0.05f && dist <= _margin)
    {
        _offset = 0.f;
        return;
    }
    // Falling from 1 to 0 with margin 0.00390625 puts the asymptote at -0.00390625 and the offset
    // at 1.00390625.
    _asymptote = (diff > 0) ? _target - _margin : _target + _margin;
    _offset    = val - _asymptote;
}

int32_t EnvRCSection::count_spl() const noexcept
{
    if (_coef >= 1.f) { return ENDLESS; }
    if (_offset == 0.f) { return 0; }
    // Solves |offset| * coef^n = margin, the moment the value meets the target. Offset 1, margin
    // 0.00390625 and coefficient 0.99609375 give about 1416.8, hence 1417 samples.
    const double q =
        std::log(double(_margin) / double(std::fabs(_offset))) / double(std::log(_coef));
    // A margin near 0 or a coefficient next to 1 gives counts beyond what ceil_int handles;
    // such segments last longer than any note, so they are taken as endless.
    if (!(q < 1073741823.0)) { return ENDLESS; }
    return basic::ceil_int(q);
}

}  // namespace dsp
