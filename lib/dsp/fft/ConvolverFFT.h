#pragma once

#include "basic/DynArray.h"
#include "basic/SharedPtr.h"
#include "dsp/fft/FFTReal.h"

namespace dsp
{

// Linear convolution of a stream of blocks with a fixed impulse of length L, by overlap-save on
// a real FFT of length N = 2 * (the smallest power of two >= L - 1). Each block has
// B = N - L + 1 samples: write them at get_input_buffer(), call process(), read the result at
// get_output_buffer(). The impulse spectrum carries the 1/N scaling, so the inverse transform
// needs no extra pass. Setting an impulse allocates: not for the audio thread. One thread at a
// time.
class ConvolverFFT
{
public:
    typedef FFTReal<float> Fft;

    ConvolverFFT() = default;  // invalid until an impulse is set
    ConvolverFFT(long len, const float imp_ptr[]);
    ConvolverFFT(const ConvolverFFT&)            = delete;
    ConvolverFFT& operator=(const ConvolverFFT&) = delete;

    // len below 2 (or no samples) leaves the convolver invalid.
    void set_impulse(long len, const float imp_ptr[]);
    // The impulse of other, without transforming it again; the transform object is shared, so
    // the two convolvers must then be used by one thread, one at a time.
    void share_impulse(const ConvolverFFT& other);

    bool   is_valid() const noexcept { return _fft_len > 0; }
    long   get_block_len() const noexcept { return _block_len; }
    float* get_input_buffer() const noexcept { return _input_buf.data() + _offset; }
    float* get_output_buffer() const noexcept { return _output_buf.data() + _offset; }

    void process() noexcept;
    // Like process(), but gives only the odd outputs, dst[j] = output[2 j + 1] for
    // 0 <= j < B / 2 (B even), the same values; with the history L - 1 = N / 2 only that part of
    // the inverse transform is computed. dst is outside the convolver's buffers.
    void process_odd(float dst_ptr[]) noexcept;
    // Takes the block as history as process() does, for a caller who knows the output already.
    void skip_block() noexcept;
    // History and block: the N samples the next output depends on, and nothing else does.
    const float* get_window() const noexcept { return _input_buf.data(); }
    long         get_fft_len() const noexcept { return _fft_len; }
    void         clear_buffers() noexcept;  // history and block

private:
    // A transform of another length comes from fft_sptr when given, else is made.
    void set_lengths(long imp_len, long fft_len, const basic::SharedPtr<Fft>* fft_sptr = nullptr);
    // Spectrum of history and block times the impulse's, into _work_buf; takes the block as
    // history.
    void multiply_spectra() noexcept;

    basic::SharedPtr<Fft>          _fft_sptr;
    basic::DynArray<float>         _imp_spec;    // FFT of the padded impulse, times 1/N
    mutable basic::DynArray<float> _input_buf;   // L - 1 samples of history, then one block
    basic::DynArray<float>         _work_buf;    // spectrum of the input
    mutable basic::DynArray<float> _output_buf;  // inverse transform of the product
    long                           _imp_len   = 0;
    long                           _fft_len   = 0;  // 0 while invalid
    long                           _block_len = 0;
    long                           _offset    = 0;  // L - 1
};

}  // namespace dsp
