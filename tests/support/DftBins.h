#pragma once

#include <cstdint>

namespace tvx::test
{

// The DFT sums of bins lo..hi of a real signal x of n samples, in the order of the samples:
// re = sum x[t] c[b t mod n], im = -sum x[t] s[b t mod n], with c and s the n-point cosine and
// sine tables. take(b, re, im) receives each bin. Four bins share a pass over x: the tests' own
// code is not optimised under the sanitizers, where the loop's overhead cost as much as the sums.
// Bins must lie in 0..n-1.
template <class T, class Take>
void dft_bins(const T* x, std::int64_t n, const double* c, const double* s, std::int64_t lo,
              std::int64_t hi, Take&& take)
{
    for (std::int64_t b = lo; b <= hi; b += 4)
    {
        // Bins past hi step by 0 and are dropped.
        const std::int64_t b1 = (b + 1 <= hi) ? b + 1 : 0;
        const std::int64_t b2 = (b + 2 <= hi) ? b + 2 : 0;
        const std::int64_t b3 = (b + 3 <= hi) ? b + 3 : 0;
        std::int64_t       i0 = 0, i1 = 0, i2 = 0, i3 = 0;
        double             re0 = 0.0, im0 = 0.0, re1 = 0.0, im1 = 0.0;
        double             re2 = 0.0, im2 = 0.0, re3 = 0.0, im3 = 0.0;
        for (std::int64_t t = 0; t < n; ++t)
        {
            const T xt = x[t];
            re0 += xt * c[i0];
            im0 -= xt * s[i0];
            re1 += xt * c[i1];
            im1 -= xt * s[i1];
            re2 += xt * c[i2];
            im2 -= xt * s[i2];
            re3 += xt * c[i3];
            im3 -= xt * s[i3];
            i0 += b;
            i1 += b1;
            i2 += b2;
            i3 += b3;
            if (i0 >= n) { i0 -= n; }
            if (i1 >= n) { i1 -= n; }
            if (i2 >= n) { i2 -= n; }
            if (i3 >= n) { i3 -= n; }
        }
        take(b, re0, im0);
        if (b + 1 <= hi) { take(b + 1, re1, im1); }
        if (b + 2 <= hi) { take(b + 2, re2, im2); }
        if (b + 3 <= hi) { take(b + 3, re3, im3); }
    }
}

}  // namespace tvx::test
