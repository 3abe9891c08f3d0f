#pragma once

#include <cstdint>

namespace dsp
{

// One segment of an exponential ("RC") envelope. The value decays towards an asymptote placed
// one margin beyond the target, so it crosses the target after a finite number of samples and
// the segment ends there instead of approaching it forever. Audio thread only; no allocation.
class EnvRCSection
{
public:
    static constexpr int32_t ENDLESS = 2147483647;

    // The current value stays (or snaps onto the target when within the margin).
    void setup(float target, float coef, float margin, long nbr_spl) noexcept;
    void setup(float target, float coef, float margin) noexcept;
    void set_val(float val) noexcept;
    void setup_and_set_val(float target, float coef, float margin, float val) noexcept;

    void process_block(float dst_ptr[], long nbr_spl) noexcept;
    void process_block_mul(float buf_ptr[], long nbr_spl) noexcept;
    void skip_block(long nbr_spl) noexcept;

    float   get_val() const noexcept { return _offset + _asymptote; }
    int32_t get_remaining() const noexcept { return _remaining; }
    float   process_sample() noexcept
    {
        const float val = _offset + _asymptote;
        if (_remaining > 0)
        {
            _offset *= _coef;
            --_remaining;
        }
        return val;
    }

    float   _offset    = 1.f;          // value minus asymptote
    float   _margin    = 0.00390625f;  // asymptote distance beyond the target, and closeness
    float   _target    = 0.f;
    float   _coef      = 0.99609375f;  // per sample, below 1 for a finite segment
    float   _asymptote = 0.f;
    int32_t _remaining = 1417;  // samples left; 0 over, ENDLESS never ends

private:
    void                     place(float val) noexcept;
    int32_t                  count_spl() const noexcept;
    template <class Op> void run_block(float buf_ptr[], long nbr_spl, Op op) noexcept;
};

}  // namespace dsp
