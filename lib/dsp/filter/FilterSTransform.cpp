/*
 * Static helpers without state that prepare coefficients and roots for s-plane filter designs. The
 * root functions expand factors into polynomials, the prewarp functions compensate for the tangent
 * law of the bilinear transform, and the last two map a low-pass root to band-pass roots and then
 * to filter settings.
 */
#include "dsp/filter/FilterSTransform.h"

#include "dsp/filter/Filter2p.h"

#include <cmath>
#include <numbers>

namespace dsp
{

void FilterSTransform::real_roots_2_eq1(double eq_arr[2], double r, double k) noexcept
{
    eq_arr[0] = -r * k;
    eq_arr[1] = k;
}

void FilterSTransform::real_roots_2_eq2(double eq_arr[3], double r1, double r2, double k) noexcept
{
    eq_arr[0] = r1 * r2 * k;
    eq_arr[1] = -(r1 + r2) * k;
    eq_arr[2] = k;
}

void FilterSTransform::cplx_roots_2_eq2(double eq_arr[3], const std::complex<double>& r,
                                        double k) noexcept
{
    // std::norm is the squared magnitude, as the constant term needs: r = -1 + 2j with k = 1 gives
    // 5, 2, 1.
    eq_arr[0] = std::norm(r) * k;
    eq_arr[1] = -2 * r.real() * k;
    eq_arr[2] = k;
}

double FilterSTransform::bilinear_prewarp_freq(float fs, float f) noexcept
{
    return std::tan(std::numbers::pi * f / fs);
}

double FilterSTransform::bilinear_prewarp_mul(float fs, float fref, double f) noexcept
{
    const double pi = std::numbers::pi;
    // Gives 1 at f = fref. Neither frequency may be 0, which would divide by zero.
    return std::tan(pi * f / fs) * fref / (std::tan(pi * fref / fs) * f);
}

void FilterSTransform::bilinear_prewarp_biquad(float fs, float fref, double b_arr[3],
                                               double a_arr[3]) noexcept
{
    const float  f = float(std::sqrt(a_arr[2] / a_arr[0]) * fref);
    const double m = bilinear_prewarp_mul(fs, fref, f);
    // Replaces s by m s in both polynomials; the constant terms stay, and with them the gain at s
    // = 0.
    a_arr[1] *= m;
    b_arr[1] *= m;
    a_arr[2] *= m * m;
    b_arr[2] *= m * m;
}

void FilterSTransform::lp_2_pb_polezero(std::complex<double>& r1, std::complex<double>& r2,
                                        const std::complex<double>& p, float bw) noexcept
{
    const double               pi = std::numbers::pi;
    const std::complex<double> q  = double(bw) * p;
    // The results solve s^2 - q s + 1 = 0, so their product is 1 and their sum is q.
    const std::complex<double> z  = q * q - 4.0;
    double                     ang;
    // Near the imaginary axis the quotient below could divide by zero, so the half angle is set
    // directly from the sign of the imaginary part.
    if (std::fabs(z.real()) < 1e-9)
    {
        ang = (z.imag() > 0) ? pi / 4 : (z.imag() < 0) ? -pi / 4 : 0.0;
    }
    else
    {
        double a = std::atan(z.imag() / z.real());
        // atan covers only the right half-plane; the shift by pi restores the quadrant. The other
        // square root would merely swap r1 and r2.
        if (z.real() < 0) { a += (a < 0) ? pi : -pi; }
        ang = a * 0.5;
    }
    const std::complex<double> w = std::polar(std::sqrt(std::abs(z)), ang);
    r1                           = (q + w) * 0.5;
    r2                           = (q - w) * 0.5;
}

void FilterSTransform::lp_2_pb_all_pole_biq(Filter2p& f1, Filter2p& f2,
                                            const std::complex<double>& p, float bw,
                                            float fc) noexcept
{
    std::complex<double> r_arr[2];
    lp_2_pb_polezero(r_arr[0], r_arr[1], p, bw);
    Filter2p* f_arr[2] = {&f1, &f2};
    for (int k = 0; k < 2; ++k)
    {
        const double mag = std::abs(r_arr[k]);
        // The real part must be negative for a positive Q. Each section holds a root and its
        // conjugate, and as r1 r2 = 1, both get the same Q and centres mirrored around fc. With p
        // = -1.5 + 1.2j, bw = 1 and fc = 1000, the magnitudes 0.5 and 2 give 2000 and 500 Hz, both
        // with Q 0.833.
        const double q   = mag / (-2 * r_arr[k].real());
        f_arr[k]->_f0    = float(fc / mag);
        f_arr[k]->_type  = Filter2p::Type_BAND_PASS;
        f_arr[k]->_val_2 = float(q);
        // For a band-pass, _val_1 / _val_2 is the numerator's s coefficient, here bw / mag.
        // _sample_freq is not written, so it must be set before update_eq().
        f_arr[k]->_val_1 = float(q * bw / mag);
    }
}

}  // namespace dsp
