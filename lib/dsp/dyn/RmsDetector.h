#pragma once

namespace dsp
{

// Running RMS level: a first-order bilinear low-pass (cut-off 1 / analysis time) on the squared
// signal, then a square root. The recursion runs in double, the coefficients are stored in
// float. The fields are public because the RMS limiter steps the recursion itself.
class RmsDetector
{
public:
    RmsDetector() noexcept;

    void set_sample_freq(float fs) noexcept;
    void set_analysis_time(float t) noexcept;
    void clear_buffers() noexcept;

    void  process_block(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept;
    void  process_block_no_sqrt(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept;
    float analyse_block(const float src_ptr[], long nbr_spl) noexcept;
    void  constant_block(float val, long nbr_spl) noexcept;
    bool  check_denormal() const noexcept;

    // One step: returns the new mean square.
    double process_sample_ms(float x) noexcept
    {
        const double s = double(x) * double(x);
        const double y = _a * (s + _mem_x) - _b * _mem_y;
        _mem_x         = s;
        _mem_y         = y;
        return y;
    }

    // The recursion in locals, for loops that run it beside other work; step() is
    // process_sample_ms().
    struct Regs
    {
        double a, b, x1, y1;
        explicit Regs(const RmsDetector& d) noexcept
            : a(d._a), b(d._b), x1(d._mem_x), y1(d._mem_y)
        {
        }
        void step(float x) noexcept
        {
            const double s = double(x) * double(x);
            const double y = a * (s + x1) - b * y1;
            x1             = s;
            y1             = y;
        }
        void store(RmsDetector& d) const noexcept
        {
            d._mem_x = x1;
            d._mem_y = y1;
        }
    };

    // Below this many samples per analysis time the smoothing low-pass overshoots below zero
    // and the square root gives NaN; shorter times are raised to it.
    static constexpr float MIN_TIME_SPL = 4.f;
    // An infinite time would give a zero coefficient times an infinite one (NaN); longer times
    // are lowered to this one, past which the feedback coefficient rounds to -1 anyway.
    static constexpr float MAX_TIME_SPL = 1e9f;

    float  _sample_freq   = 44100.f;  // Hz
    float  _analysis_time = 0.03f;    // s
    float  _a             = 0.f;
    float  _b             = 0.f;  // kept <= 0, so the mean square never goes negative
    double _mem_x         = 0.0;  // square of the previous input
    double _mem_y         = 0.0;  // previous mean square

private:
    void update_coefs() noexcept;
};

}  // namespace dsp
