/*
 * Fills buffers with a window curve, calling through a function pointer that is chosen when the
 * type is set.
 */
#include "dsp/fft/WindowMaker.h"

#include <cmath>
#include <numbers>

namespace dsp
{

WindowMaker::WindowMaker(Type type) noexcept { set_type(type); }

void WindowMaker::set_type(Type type) noexcept
{
    _type = type;
    update_fnc_ptr();
}

// After a direct write to _type, fill() keeps using the old curve until this runs.
void WindowMaker::update_fnc_ptr() noexcept
{
    if (_type == Type_HANN) { _fnc_ptr = &get_sample_hanning; }
    else if (_type == Type_BLACKMAN) { _fnc_ptr = &get_sample_blackman; }
}

template <class T> void WindowMaker::fill(T buf_ptr[], long nbr_spl) const noexcept
{
    // For 3 samples step is 0.5, giving x = -0.5, 0, 0.5.
    const double step = 2.0 / double(nbr_spl + 1);
    for (long pos = 0; pos < nbr_spl; ++pos)
    {
        buf_ptr[pos] = T(_fnc_ptr(double(pos) * step + step - 1));
    }
}

void WindowMaker::process_block(float buf_ptr[], long nbr_spl) const noexcept
{
    fill(buf_ptr, nbr_spl);
}

void WindowMaker::process_block(double buf_ptr[], long nbr_spl) const noexcept
{
    fill(buf_ptr, nbr_spl);
}

double WindowMaker::get_sample_hanning(double x) noexcept
{
    return 0.5 + 0.5 * std::cos(std::numbers::pi * x);
}

double WindowMaker::get_sample_blackman(double x) noexcept
{
    const double pi = std::numbers::pi;
    // Gives 0.42 + 0.5 + 0.08 = 1 at x = 0 and 0.42 - 0.5 + 0.08 = 0 at x = -1 or 1.
    return 0.42 + 0.5 * std::cos(pi * x) + 0.08 * std::cos(2 * pi * x);
}

}  // namespace dsp
