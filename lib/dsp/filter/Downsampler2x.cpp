/*
 * Runs each pair of input samples through two all-pass chains in one loop and returns one sample.
 * _x_arr and _y_arr carry every section's last input and output between calls, so a signal may be
 * split into blocks of any length. Setting coefficients leaves these memories alone;
 * clear_buffers() zeroes them and keeps the coefficients.
 */
#include "dsp/filter/Downsampler2x.h"

#include "dsp/mix/Denormal.h"

namespace dsp
{

template <int NC> void Downsampler2x<NC>::set_coefs(const float coef_arr[]) noexcept
{
    for (int i = 0; i < NC; ++i) { _coef_arr[i] = coef_arr[i]; }
}

template <int NC> void Downsampler2x<NC>::set_coefs(const std::vector<double>& coef_arr) noexcept
{
    // A shorter list leaves the remaining coefficients as they were.
    const int n = (int(coef_arr.size()) < NC) ? int(coef_arr.size()) : NC;
    for (int i = 0; i < n; ++i) { _coef_arr[i] = float(coef_arr[i]); }
}

template <int NC> float Downsampler2x<NC>::process_sample(const float in_ptr[2]) noexcept
{
    float a = in_ptr[1];
    float b = in_ptr[0];
    for (int i = 0; i < NC; i += 2)
    {
        // First-order all-pass y = c (x - y1) + x1: both memories must be read before the next two
        // lines replace them. Once settled on a constant input, y equals x, so the gain at DC is
        // 1.
        const float ya = _coef_arr[i] * (a - _y_arr[i]) + _x_arr[i];
        _x_arr[i]      = a;
        _y_arr[i]      = ya;
        a              = ya;
        const float yb = _coef_arr[i + 1] * (b - _y_arr[i + 1]) + _x_arr[i + 1];
        _x_arr[i + 1]  = b;
        _y_arr[i + 1]  = yb;
        b              = yb;
    }
    return (a + b) * 0.5f;
}

template <int NC>
void Downsampler2x<NC>::process_block(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept
{
    // Output i is written after inputs 2i and 2i + 1 are read, so dst may equal src.
    for (long pos = 0; pos < nbr_spl; ++pos) { dst_ptr[pos] = process_sample(src_ptr + 2 * pos); }
}

template <int NC> void Downsampler2x<NC>::clear_buffers() noexcept
{
    for (int i = 0; i < NC; ++i)
    {
        _x_arr[i] = 0.f;
        _y_arr[i] = 0.f;
    }
}

template <int NC> bool Downsampler2x<NC>::check_denormal() const noexcept
{
    for (int i = 0; i < NC; ++i)
    {
        // After a processed sample, the input memory of a later section equals the output memory
        // of the section before it in its path, so testing _y_arr covers those as well.
        if (is_denormal_or_neg_zero(_y_arr[i])) { return false; }
    }
    return true;
}

// The member bodies are in this source file, so each NC in use needs its instantiation here.
template class Downsampler2x<8>;

}  // namespace dsp
