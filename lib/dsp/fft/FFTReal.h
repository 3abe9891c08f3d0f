#pragma once

#include "dsp/osc/OscSinCosEulerBase.h"

#include <vector>

namespace dsp
{

// Discrete Fourier transform of real signals whose length N is a power of two.
// Spectra use the packed layout: element k (0 <= k <= N/2) holds the real part of bin k,
// element N/2 + k (0 < k < N/2) the negated imaginary part, with bin k = sum x[n] e^(-2 pi j k n /
// N). Passes with half-blocks up to 4096 read their twiddles from a table; longer passes rotate an
// oscillator, so the table stays at N/2 - 4 values without growing the error of short passes.
// Tables are built by the constructor (allocates); the transforms allocate nothing. One thread
// at a time: the transforms use the object's work buffer.
template <class T> class FFTReal
{
public:
    explicit FFTReal(long len);  // throws std::runtime_error unless len is a power of two
    virtual ~FFTReal() = default;

    // Source and destination must not overlap.
    void do_fft(T dst_ptr[], const T src_ptr[]) const noexcept;
    // Not scaled: the result is N times the signal.
    void do_ifft(const T src_ptr[], T dst_ptr[]) const noexcept;
    // The odd samples of the upper half of do_ifft() only, same values bit for bit:
    // dst[j] = x[N/2 + 2 j + 1], 0 <= j < N/4, at about half the work. N >= 16.
    void do_ifft_upper_odd(const T src_ptr[], T dst_ptr[]) const noexcept;

    long get_len() const noexcept { return _len; }

    void init_trigo_lut();

private:
    static constexpr int TRIGO_BD_LIMIT = 12;  // last pass read from the table

    void pass_first(T dst_ptr[], const T src_ptr[]) const noexcept;
    void pass_second(T dst_ptr[], const T src_ptr[]) const noexcept;
    void pass_rest(int pass, T dst_ptr[], const T src_ptr[]) const noexcept;
    void pass_first_inv(T dst_ptr[], const T src_ptr[]) const noexcept;
    // The inverse passes work on the first len values.
    void pass_second_inv(T dst_ptr[], const T src_ptr[], long len) const noexcept;
    void pass_rest_inv(int pass, T dst_ptr[], const T src_ptr[], long len) const noexcept;

    template <class Edge, class Twid>
    void run_pass(int pass, T dst_ptr[], const T src_ptr[], long len, Edge edge,
                  Twid twid) const noexcept;
    // Lengths 1 and 2, whose transform is its own inverse.
    void do_fft_1_2(T dst_ptr[], const T src_ptr[]) const noexcept;

    long                                    _len      = 0;
    int                                     _nbr_bits = 0;
    std::vector<long>                       _br_lut;
    std::vector<T>                          _trigo_lut;
    mutable std::vector<T>                  _buffer;
    mutable std::vector<OscSinCosEulerBase> _trigo_osc;
};

}  // namespace dsp
