#pragma once

#include <complex>

namespace dsp
{

class Filter2p;

// Helpers for s-plane designs: polynomials from roots (lowest power first), bilinear prewarping
// and the low-pass to band-pass transform. Double precision unless a float argument says so.
class FilterSTransform
{
public:
    // k (s - r)
    static void real_roots_2_eq1(double eq_arr[2], double r, double k) noexcept;
    // k (s - r1)(s - r2)
    static void real_roots_2_eq2(double eq_arr[3], double r1, double r2, double k) noexcept;
    // k (s - r)(s - conj r)
    static void cplx_roots_2_eq2(double eq_arr[3], const std::complex<double>& r,
                                 double k) noexcept;

    // tan(pi f / fs)
    static double bilinear_prewarp_freq(float fs, float f) noexcept;
    // Factor by which a normalised frequency must be scaled so that f lands where it should
    // after a transform prewarped at fref.
    static double bilinear_prewarp_mul(float fs, float fref, double f) noexcept;
    // Rescales a section so that its natural frequency sqrt(a2 / a0) fref is kept by a
    // transform prewarped at fref.
    static void bilinear_prewarp_biquad(float fs, float fref, double b_arr[3],
                                        double a_arr[3]) noexcept;

    // Band-pass image of a low-pass root p for relative bandwidth bw: (bw p +- w) / 2 with
    // w = sqrt((bw p)^2 - 4).
    static void lp_2_pb_polezero(std::complex<double>& r1, std::complex<double>& r2,
                                 const std::complex<double>& p, float bw) noexcept;
    // The two band-pass sections (type band-pass) of an all-pole low-pass root; writes f0, type
    // and both shape values, the caller runs update_eq().
    static void lp_2_pb_all_pole_biq(Filter2p& f1, Filter2p& f2, const std::complex<double>& p,
                                     float bw, float fc) noexcept;
};

}  // namespace dsp
