#include "dsp/dyn/AdsrRC.h"

#include "basic/fnc.h"
#include "dsp/mix/BasicMixing.h"

#include <algorithm>
#include <cmath>

namespace dsp
{

namespace
{

constexpr AdsrRC::Section next_section[AdsrRC::Section_NBR_ELT] = {
    AdsrRC::Section_ATTACK, AdsrRC::Section_DECAY, AdsrRC::Section_SUSTAIN, AdsrRC::Section_RELEASE,
    AdsrRC::Section_OFF};

constexpr float fall_margin = 0.01f;

// Per-sample factor that shrinks the distance to the asymptote to 1 % in n samples.
float fall_coef(float n) noexcept { return std::exp(std::log(fall_margin) / n); }

}  // namespace

AdsrRC::AdsrRC() noexcept
{
    link_sections();
    set_sample_freq(44100.f);
}

AdsrRC::AdsrRC(const AdsrRC& other) noexcept { *this = other; }

AdsrRC& AdsrRC::operator=(const AdsrRC& other) noexcept
{
    _sample_freq     = other._sample_freq;
    _attack_time     = other._attack_time;
    _attack_virt_lvl = other._attack_virt_lvl;
    _decay_time      = other._decay_time;
    _sustain_time    = other._sustain_time;
    _sustain_level   = other._sustain_level;
    _release_time    = other._release_time;
    _follow_flag     = other._follow_flag;
    _level           = other._level;
    _section         = other._section;
    _attack          = other._attack;
    _decay           = other._decay;
    _sustain         = other._sustain;
    _release         = other._release;
    link_sections();
    _cur_ptr = (other._cur_ptr == nullptr) ? nullptr : _sec_ptr_arr[_section];
    return *this;
}

void AdsrRC::link_sections() noexcept
{
    _sec_ptr_arr[Section_OFF]     = nullptr;
    _sec_ptr_arr[Section_ATTACK]  = &_attack;
    _sec_ptr_arr[Section_DECAY]   = &_decay;
    _sec_ptr_arr[Section_SUSTAIN] = &_sustain;
    _sec_ptr_arr[Section_RELEASE] = &_release;
}

// Leaves every finished section, handing the level on; a release already at its target ends the
// envelope in the same sample. An endless section (a held sustain) only counts its samples: when
// the count runs out (after 2^31 samples, some hours) it starts again, so the hold never ends.
void AdsrRC::skip_finished() noexcept
{
    while (_cur_ptr != nullptr && _cur_ptr->get_remaining() <= 0)
    {
        if (_cur_ptr->_coef >= 1.f)
        {
            _cur_ptr->_remaining = EnvRCSection::ENDLESS;
            return;
        }
        _section = next_section[_section];
        _cur_ptr = _sec_ptr_arr[_section];
        if (_cur_ptr != nullptr) { _cur_ptr->set_val(_level); }
    }
}

// From level 0 the curve crosses 1.0 after exactly the attack time.
void AdsrRC::setup_attack() noexcept
{
    const float v    = _attack_virt_lvl;
    const float n    = _attack_time * _sample_freq;
    const float coef = std::exp(std::log((v - 1.f) / v) / n);
    _attack.setup(1.f, coef, v - 1.f);
}

void AdsrRC::setup_decay() noexcept
{
    // A held level moved at once would step the note's amplitude: a click.
    const float t = _follow_flag ? std::max(_decay_time, MIN_FOLLOW_TIME) : _decay_time;
    const float n = t * _sample_freq;
    _decay.setup(_sustain_level, fall_coef(n), fall_margin, basic::round_int(n));
}

void AdsrRC::setup_sustain() noexcept
{
    const float n    = _sustain_time * _sample_freq;
    const float coef = (_sustain_time >= SUSTAIN_ENDLESS_TIME) ? 1.f : fall_coef(n);
    _sustain.setup(0.f, coef, fall_margin);
}

void AdsrRC::setup_release() noexcept
{
    _release.setup(0.f, fall_coef(_release_time * _sample_freq), fall_margin);
}

void AdsrRC::set_sample_freq(float fs) noexcept
{
    _sample_freq = fs;
    setup_attack();
    skip_finished();
    setup_decay();
    skip_finished();
    set_sustain_time(_sustain_time);
    set_sustain_level(_sustain_level);
    setup_release();
    skip_finished();
}

void AdsrRC::set_attack_time(float t) noexcept
{
    _attack_time = t;
    setup_attack();
    skip_finished();
}

void AdsrRC::set_attack_virtual_level(float v) noexcept
{
    _attack_virt_lvl = v;
    setup_attack();
    skip_finished();
}

void AdsrRC::set_decay_time(float t) noexcept
{
    // A decay in progress cut short would drop the note to its sustain level at once: a click.
    if (_section == Section_DECAY && t < _decay_time) { _follow_flag = true; }
    _decay_time = t;
    setup_decay();
    skip_finished();
}

void AdsrRC::set_sustain_time(float t) noexcept
{
    _sustain_time = t;
    setup_sustain();
    skip_finished();
}

void AdsrRC::set_release_time(float t) noexcept
{
    _release_time = t;
    setup_release();
    skip_finished();
}

// A held (endless) sustain follows a new level through the decay curve, over MIN_FOLLOW_TIME at
// least. The decay aims at the new level before it takes over: aimed at the old one, which the
// held level sits on, it would end at once and the level would never move.
void AdsrRC::set_sustain_level(float l) noexcept
{
    _sustain_level = l;
    if (_section == Section_SUSTAIN && _sustain_time >= SUSTAIN_ENDLESS_TIME)
    {
        _follow_flag = true;
        _sustain.set_val(l);
        setup_decay();
        _section = Section_DECAY;
        _cur_ptr = &_decay;
        _decay.set_val(_level);
        skip_finished();
    }
    setup_decay();
    skip_finished();
}

void AdsrRC::note_on() noexcept
{
    // A note's own decay runs at the decay time again.
    if (_follow_flag)
    {
        _follow_flag = false;
        setup_decay();
    }
    _section = Section_ATTACK;
    _cur_ptr = &_attack;
    _attack.set_val(_level);  // a new note starts from the current level
    skip_finished();
}

void AdsrRC::note_off() noexcept
{
    if (_section == Section_OFF || _section == Section_RELEASE) { return; }
    _section = Section_RELEASE;
    _cur_ptr = &_release;
    _release.set_val(_level);
    skip_finished();
}

void AdsrRC::kill_ramps() noexcept
{
    _level = 0.f;
    if (_section == Section_ATTACK) { _attack.set_val(0.f); }
    skip_finished();
}

// The current section is dropped too: a setter's skip rule must not wake a stale section and
// start an attack by itself.
void AdsrRC::clear_buffers() noexcept
{
    _level   = 0.f;
    _section = Section_OFF;
    _cur_ptr = nullptr;
}

void AdsrRC::process_block_per_sample(float dst_ptr[], long nbr_spl) noexcept
{
    long pos = 0;
    while (pos < nbr_spl)
    {
        if (_section == Section_OFF)
        {
            _level = 0.f;
            BasicMixing::clear(dst_ptr + pos, nbr_spl - pos);
            return;
        }
        EnvRCSection& sec = *_cur_ptr;
        const int32_t rem = sec._remaining;
        // A finished section gives its value once, unchanged, and hands over.
        const long  m   = (rem > 0) ? std::min<long>(rem, nbr_spl - pos) : 1;
        const float c   = sec._coef;
        const float as  = sec._asymptote;
        float       off = sec._offset;
        float       val = 0.f;
        for (long i = 0; i < m; ++i)
        {
            val              = off + as;
            dst_ptr[pos + i] = val;
            if (rem > 0) { off *= c; }
        }
        if (rem > 0)
        {
            sec._offset    = off;
            sec._remaining = rem - int32_t(m);
        }
        _level = val;
        pos += m;
        skip_finished();
    }
}

void AdsrRC::run_block(float buf_ptr[], long nbr_spl, Run run) noexcept
{
    long pos = 0;
    while (pos < nbr_spl)
    {
        const long left = nbr_spl - pos;
        if (_section == Section_OFF || _cur_ptr == nullptr)
        {
            _level = 0.f;
            if (run != Run::SKIP) { BasicMixing::clear(buf_ptr + pos, left); }
            return;
        }
        const long m = std::min<long>(_cur_ptr->get_remaining(), left);
        if (m < 1)
        {
            skip_finished();
            continue;
        }
        switch (run)
        {
        case Run::WRITE: _cur_ptr->process_block(buf_ptr + pos, m); break;
        case Run::MUL: _cur_ptr->process_block_mul(buf_ptr + pos, m); break;
        case Run::SKIP: _cur_ptr->skip_block(m); break;
        }
        _level = _cur_ptr->get_val();
        skip_finished();
        pos += m;
    }
}

void AdsrRC::process_block(float dst_ptr[], long nbr_spl) noexcept
{
    run_block(dst_ptr, nbr_spl, Run::WRITE);
}

void AdsrRC::process_block_mul(float buf_ptr[], long nbr_spl) noexcept
{
    run_block(buf_ptr, nbr_spl, Run::MUL);
}

void AdsrRC::skip_block(long nbr_spl) noexcept { run_block(nullptr, nbr_spl, Run::SKIP); }

}  // namespace dsp
