#include "dsp/dyn/AdsrLin.h"

#include <algorithm>
#include <cmath>

namespace dsp
{

// Samples of a section: time x rate in single precision, truncated, at least 1. Counts beyond the
// 32-bit range (not used by any caller) saturate.
int32_t AdsrLin::count(float t) const noexcept
{
    const float n = t * _sample_freq;
    if (!(n >= 1.f)) { return 1; }
    if (n >= 2147483647.f) { return ENDLESS; }
    return static_cast<int32_t>(n);
}

void AdsrLin::note_on() noexcept
{
    _section        = Section_ATTACK;
    const int32_t n = count(_attack_time);
    _step           = (1.0 - _level) / n;
    _remaining      = n;
}

void AdsrLin::note_off() noexcept
{
    if (_section == Section_OFF || _section == Section_RELEASE) { return; }
    _section = Section_SUSTAIN;
    advance();  // the release starts from the level reached, whatever the section
}

// An attack in progress still reaches 1.0 at its planned end. An envelope that is off stays at
// 0: a step of 1 / remaining there would make it creep upwards without end.
void AdsrLin::kill_ramps() noexcept
{
    if (_section != Section_OFF && _section != Section_ATTACK) { return; }
    _level = 0.0;
    _step  = (_section == Section_ATTACK) ? 1.0 / _remaining : 0.0;
}

void AdsrLin::clear_buffers() noexcept
{
    _level     = 0.0;
    _step      = 0.0;
    _remaining = ENDLESS;
    _section   = Section_OFF;
}

void AdsrLin::end_envelope() noexcept
{
    _remaining = ENDLESS;
    _level     = 0.0;
    _step      = 0.0;
    _section   = Section_OFF;
}

void AdsrLin::skip_block_across(long nbr_spl) noexcept
{
    while (nbr_spl > 0)
    {
        // Samples that leave the section running; the one after them ends it.
        const long free_spl = long(_remaining) - 1;
        if (free_spl <= 0)
        {
            process_sample();
            --nbr_spl;
            continue;
        }
        const long m = std::min(nbr_spl, free_spl);
        _level       = add_steps(m);
        _remaining -= int32_t(m);
        nbr_spl -= m;
    }
}

void AdsrLin::advance() noexcept
{
    switch (_section)
    {
    case Section_OFF: _remaining = ENDLESS; break;
    case Section_ATTACK:
    {
        _section        = Section_DECAY;
        _level          = 1.0;
        const int32_t n = count(_decay_time);
        _step           = (_sustain_level - 1.0) / n;
        _remaining      = n;
        break;
    }
    case Section_DECAY:
    {
        _section        = Section_SUSTAIN;
        _level          = _sustain_level;
        const int32_t n = count(_sustain_time);
        _remaining      = n;
        _step           = (_sustain_time >= SUSTAIN_HOLD_TIME) ? 0.0 : -_level / n;
        break;
    }
    case Section_SUSTAIN:
    {
        if (std::fabs(_level) < 1e-9)
        {
            end_envelope();
            break;
        }
        _section        = Section_RELEASE;
        const int32_t n = count(_release_time);
        _remaining      = n;
        _step           = -_level / n;
        break;
    }
    case Section_RELEASE:
    case Section_NBR_ELT: end_envelope(); break;
    }
}

}  // namespace dsp
