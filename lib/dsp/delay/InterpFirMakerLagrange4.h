#pragma once

namespace dsp
{

// Weights of the four-point Lagrange interpolator through the points -1, 0, 1, 2, taken at
// x in [0, 1).
template <class T> class InterpFirMakerLagrange4
{
public:
    static constexpr int NBR_TAPS = 4;

    static void make_interpolator(T h_arr[NBR_TAPS], T x) noexcept
    {
        const T      a  = (1 + x) * (x - 2) / 2;
        const double xd = double(x);
        const double b  = xd * (xd - 1) / 6;
        h_arr[0]        = T(-(xd - 2) * b);
        h_arr[1]        = (x - 1) * a;
        h_arr[2]        = -x * a;
        h_arr[3]        = T((1 + xd) * b);
    }
};

}  // namespace dsp
