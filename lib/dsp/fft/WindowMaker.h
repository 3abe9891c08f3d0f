#pragma once

#include <cstdint>

namespace dsp
{

// Fills a buffer with a symmetric window whose abscissae run from -1 + step to 1 - step
// (step = 2 / (n + 1)), so neither end reaches the zero of the window.
class WindowMaker
{
public:
    enum Type : int32_t
    {
        Type_HANN = 0,
        Type_BLACKMAN,

        Type_NBR_ELT
    };

    typedef double (*SampleFnc)(double x);

    WindowMaker() noexcept = default;
    explicit WindowMaker(Type type) noexcept;

    // An unknown type is stored but keeps the current function.
    void set_type(Type type) noexcept;
    void update_fnc_ptr() noexcept;

    // Writes (does not multiply) the window into the buffer.
    void process_block(float buf_ptr[], long nbr_spl) const noexcept;
    void process_block(double buf_ptr[], long nbr_spl) const noexcept;

    static double get_sample_hanning(double x) noexcept;  // 0.5 + 0.5 cos(pi x)
    static double
    get_sample_blackman(double x) noexcept;  // 0.42 + 0.5 cos(pi x) + 0.08 cos(2 pi x)

    Type      _type    = Type_BLACKMAN;
    SampleFnc _fnc_ptr = &get_sample_blackman;

private:
    template <class T> void fill(T buf_ptr[], long nbr_spl) const noexcept;
};

}  // namespace dsp
