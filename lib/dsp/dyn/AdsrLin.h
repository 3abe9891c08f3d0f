#pragma once

#include "basic/RepeatedSum.h"
#include "dsp/dyn/AdsrSection.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace dsp
{

// Attack-decay-sustain-release envelope with straight sections, in double precision. The sustain
// falls from the sustain level to 0 over the sustain time, or holds for that time when it is at
// least 1998 s; then the release follows. Section times are read when a section starts.
// Audio thread only.
class AdsrLin : public AdsrSection
{
public:
    void set_sample_freq(float fs) noexcept { _sample_freq = fs; }
    void set_attack_time(float t) noexcept { _attack_time = t; }
    void set_decay_time(float t) noexcept { _decay_time = t; }
    void set_sustain_level(float l) noexcept { _sustain_level = l; }
    void set_sustain_time(float t) noexcept { _sustain_time = t; }
    void set_release_time(float t) noexcept { _release_time = t; }

    void note_on() noexcept;
    void note_off() noexcept;
    void kill_ramps() noexcept;
    void clear_buffers() noexcept;

    void process_block(float dst_ptr[], long nbr_spl) noexcept
    {
        for (long i = 0; i < nbr_spl; ++i) { dst_ptr[i] = process_sample(); }
    }
    void process_block_mul(float buf_ptr[], long nbr_spl) noexcept
    {
        for (long i = 0; i < nbr_spl; ++i) { buf_ptr[i] *= process_sample(); }
    }
    void skip_block(long nbr_spl) noexcept
    {
        for (long i = 0; i < nbr_spl; ++i) { process_sample(); }
    }
    // The state skip_block() leaves, section by section with the state in locals; a section
    // that holds its level (step 0) costs one addition. Inline for a block that ends inside the
    // section, the common case.
    __attribute__((always_inline)) void skip_block_by_section(long nbr_spl) noexcept
    {
        if (nbr_spl > 0 && nbr_spl < long(_remaining))
        {
            _level = add_steps(nbr_spl);
            _remaining -= int32_t(nbr_spl);
            return;
        }
        skip_block_across(nbr_spl);
    }

    // The sample on which a section ends already carries the next section's start value.
    float process_sample() noexcept
    {
        _level += _step;
        if (--_remaining < 1) { advance(); }
        return static_cast<float>(_level);
    }

    double  get_val() const noexcept { return _level; }
    Section get_cur_section() const noexcept { return _section; }

    static constexpr float SUSTAIN_HOLD_TIME = 1998.f;  // s; from here on the sustain holds

private:
    static constexpr int32_t ENDLESS = 2147483647;
    static constexpr uint64_t EXP_MASK     = uint64_t(0x7FF) << 52;
    static constexpr uint64_t MANT_BITS    = uint64_t(52) << 52;  // u = 2^e / 2^52
    static constexpr uint64_t MIN_EXP_BITS = uint64_t(53) << 52;  // u stays normal

    // _level plus _step, m times in a row: the same sums as in that order, eight a round. While
    // every sum stays inside the level's binade, one ulp u from its ends, each addition adds
    // the step rounded to a multiple of u (unless it lies half-way), so the m sums are one
    // exact product. The rounded step and the binade's ends of the last such product serve
    // the next ones with the same step in that binade.
    // In line up to the last run's product, the common case; a new run out of line.
    __attribute__((always_inline)) double add_steps(long m) noexcept
    {
        const double level = _level;
        const double step  = _step;
        if (step == 0.0) { return level + step; }  // adding 0 again changes nothing
        const uint64_t exp_bits = std::bit_cast<uint64_t>(level) & EXP_MASK;
        if (exp_bits == _run._exp_bits && std::bit_cast<uint64_t>(step) == _run._step_bits)
        {
            const double a    = std::abs(level);
            const double last = level + double(m) * _run._rstep;
            const double b    = std::abs(last);
            if (b >= _run._lo && b <= _run._hi && a >= _run._lo && a <= _run._hi &&
                std::signbit(last) == std::signbit(level))
            {
                return last;
            }
        }
        return add_steps_new_run(m);
    }
    [[gnu::noinline]] double add_steps_new_run(long m) noexcept
    {
        const double   level    = _level;
        const double   step     = _step;
        const uint64_t exp_bits = std::bit_cast<uint64_t>(level) & EXP_MASK;
        const double   a        = std::abs(level);
        if (exp_bits > MIN_EXP_BITS && exp_bits < EXP_MASK)
        {
            const double low   = std::bit_cast<double>(exp_bits);  // 2^e
            const double u     = std::bit_cast<double>(exp_bits - MANT_BITS);
            const double lo    = low + u;
            const double hi    = (low + low) - u;
            const double first = level + step;
            const double rstep = first - level;  // exact: both in the binade
            const double last  = level + double(m) * rstep;
            const double f     = std::abs(first);
            const double b     = std::abs(last);
            if (f >= lo && f <= hi && b >= lo && b <= hi && a >= lo && a <= hi &&
                std::signbit(last) == std::signbit(level) &&
                std::abs(step - rstep) != u * 0.5)
            {
                _run = {exp_bits, std::bit_cast<uint64_t>(step), rstep, lo, hi};
                return last;
            }
        }
        return basic::add_in_row(level, step, m);
    }
    void    skip_block_across(long nbr_spl) noexcept;
    int32_t count(float t) const noexcept;
    void    advance() noexcept;
    void    end_envelope() noexcept;

    float   _sample_freq   = 44100.f;
    float   _attack_time   = 0.01f;
    float   _decay_time    = 0.1f;
    float   _sustain_level = 0.85f;
    float   _sustain_time  = 4.f;
    float   _release_time  = 0.25f;
    double  _level         = 0.0;
    double  _step          = 0.0;  // added once per sample
    int32_t _remaining     = ENDLESS;
    Section _section       = Section_OFF;
    // The binade and step of the last product add_steps() took (no step has the bits 0).
    struct Run
    {
        uint64_t _exp_bits  = 0;
        uint64_t _step_bits = 0;
        double   _rstep     = 0.0;  // the step rounded to the binade's ulp
        double   _lo        = 0.0;
        double   _hi        = 0.0;
    };
    Run _run;
};

}  // namespace dsp
