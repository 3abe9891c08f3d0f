/*
 * Filters a stream by multiplying the spectrum of history plus block with a stored impulse
 * spectrum. set_impulse() or share_impulse() sizes the buffers and fills that spectrum; after that
 * the caller writes a block and calls one of the process functions. Each of these also moves the
 * end of the input buffer to its front as the next history, so it must run exactly once per block.
 */
#include "dsp/fft/ConvolverFFT.h"

#include "dsp/fft/Float4Io.h"

#include <emmintrin.h>

#include <algorithm>

namespace dsp
{

ConvolverFFT::ConvolverFFT(long len, const float imp_ptr[]) { set_impulse(len, imp_ptr); }

void ConvolverFFT::set_impulse(long len, const float imp_ptr[])
{
    if (len < 2 || imp_ptr == nullptr)
    {
        _fft_sptr = basic::SharedPtr<Fft>(nullptr);
        _imp_spec.clear();
        _input_buf.clear();
        _work_buf.clear();
        _output_buf.clear();
        _imp_len = _fft_len = _block_len = _offset = 0;
        return;
    }

    long half = 1;
    // For 100 samples half becomes 128, so the transform has 256 points and a block 157 samples.
    // As half is at least len - 1, the history never exceeds half the buffer.
    while (half < len - 1) { half <<= 1; }
    set_lengths(len, half * 2);

    const long n = _fft_len;
    // The work buffer may still hold an earlier product, so it is zeroed to pad the impulse up to
    // the transform length.
    std::fill(_work_buf.begin(), _work_buf.end(), 0.f);
    std::copy(imp_ptr, imp_ptr + len, _work_buf.begin());
    _fft_sptr->do_fft(_imp_spec.data(), _work_buf.data());
    const double scale = 1.0 / double(n);
    for (long k = 0; k < n; ++k) { _imp_spec[k] = float(_imp_spec[k] * scale); }
}

void ConvolverFFT::share_impulse(const ConvolverFFT& other)
{
    if (&other == this) { return; }
    if (!other.is_valid())
    {
        set_impulse(0, nullptr);
        return;
    }
    set_lengths(other._imp_len, other._fft_len, &other._fft_sptr);
    // Needed when the lengths already match, as set_lengths() then leaves the old transform in
    // place.
    _fft_sptr = other._fft_sptr;
    std::copy(other._imp_spec.begin(), other._imp_spec.end(), _imp_spec.begin());
}

void ConvolverFFT::set_lengths(long imp_len, long fft_len, const basic::SharedPtr<Fft>* fft_sptr)
{
    const long old_offset = _offset;
    // A new transform length clears the input buffer, so the stream restarts from silent history.
    if (fft_len != _fft_len)
    {
        _fft_sptr = (fft_sptr != nullptr) ? *fft_sptr : basic::SharedPtr<Fft>(new Fft(fft_len));
        _imp_spec.resize((unsigned long)fft_len);
        _input_buf.resize((unsigned long)fft_len);
        _work_buf.resize((unsigned long)fft_len);
        _output_buf.resize((unsigned long)fft_len);
        std::fill(_input_buf.begin(), _input_buf.end(), 0.f);
        _fft_len = fft_len;
    }
    else if (imp_len - 1 != old_offset)
    {
        // Same transform, other history length: keep the newest history samples next to the
        // block, so the stream goes on without reading stale samples.
        const long keep = std::min(old_offset, imp_len - 1);
        float*     buf  = _input_buf.data();
        std::copy(buf + old_offset - keep, buf + old_offset, buf + (imp_len - 1) - keep);
        std::fill(buf, buf + (imp_len - 1) - keep, 0.f);
    }
    _imp_len   = imp_len;
    _offset    = imp_len - 1;
    _block_len = fft_len - imp_len + 1;
}

void ConvolverFFT::multiply_spectra() noexcept
{
    const long n    = _fft_len;
    const long half = n >> 1;
    float*     x    = _work_buf.data();
    _fft_sptr->do_fft(x, _input_buf.data());
    // Must follow the transform, because it overwrites the old history that the transform reads.
    skip_block();

    const float* h = _imp_spec.data();
    // Bins 0 and half are purely real and have no imaginary slot, so each takes a single product.
    x[0] *= h[0];
    x[half] *= h[half];
    long k = 1;
    // Starting at bin 1 leaves a remainder: with half = 16 the vectors cover bins 1 to 12 and the
    // scalar loop 13 to 15.
    for (; k + 4 <= half; k += 4)
    {
        // The loop below, four bins at a time: the same operations per bin.
        const __m128 xr = load4(x + k);
        const __m128 xi = load4(x + half + k);
        const __m128 hr = load4(h + k);
        const __m128 hi = load4(h + half + k);
        store4(x + k, _mm_sub_ps(_mm_mul_ps(hr, xr), _mm_mul_ps(hi, xi)));
        store4(x + half + k, _mm_add_ps(_mm_mul_ps(hr, xi), _mm_mul_ps(hi, xr)));
    }
    for (; k < half; ++k)
    {
        // Imaginary parts are stored negated; the product formula holds for them as stored.
        const float xr = x[k];
        const float xi = x[half + k];
        x[k]           = h[k] * xr - h[half + k] * xi;
        x[half + k]    = h[k] * xi + h[half + k] * xr;
    }
}

void ConvolverFFT::process() noexcept
{
    if (!is_valid()) { return; }
    multiply_spectra();
    // The first L - 1 outputs are wrapped around by the circular convolution; get_output_buffer()
    // points past them.
    _fft_sptr->do_ifft(_work_buf.data(), _output_buf.data());
}

void ConvolverFFT::process_odd(float dst_ptr[]) noexcept
{
    if (!is_valid()) { return; }
    // The short path needs the block to be exactly the upper half of the buffer. An impulse of 129
    // samples qualifies, with N = 256 and history 128; one of 100 samples has history 99 and takes
    // the full inverse.
    if (_offset * 2 != _fft_len || _fft_len < 16)
    {
        process();
        const float* out = get_output_buffer();
        for (long j = 0; j < _block_len / 2; ++j) { dst_ptr[j] = out[2 * j + 1]; }
        return;
    }
    // This path writes only to dst_ptr, so the output buffer keeps its former contents.
    multiply_spectra();
    _fft_sptr->do_ifft_upper_odd(_work_buf.data(), dst_ptr);
}

void ConvolverFFT::skip_block() noexcept
{
    float* in = _input_buf.data();
    // With N = 256 and L = 100, samples 157 to 255 move to 0 to 98.
    std::copy(in + _fft_len - _offset, in + _fft_len, in);
}

void ConvolverFFT::clear_buffers() noexcept
{
    std::fill(_input_buf.begin(), _input_buf.end(), 0.f);
}

}  // namespace dsp
