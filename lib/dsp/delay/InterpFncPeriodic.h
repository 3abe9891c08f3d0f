#pragma once

#include <array>
#include <cstdint>

namespace dsp
{

// One period of F(x), x in [0, 1), as 2^BITS cubic Hermite segments with central-difference
// slopes: a sine to about 1e-4 without a library call. The table is shared by every user of
// one instance and built once, before audio starts, by the first constructor that needs it.
// F is a function object mapping double to double.
template <int BITS, typename F> class InterpFncPeriodic
{
public:
    static constexpr int NBR_SEG = 1 << BITS;

    // [any] Builds the table on the first call; later calls return at once.
    static void init_coef();

    // Value at x measured in segments (NBR_SEG per period); negative positions wrap too.
    static float get_val(double x) noexcept
    {
        const double       u = x + 1048576.0;
        const std::int32_t i = static_cast<std::int32_t>(u);
        const auto&        c = _coef[i & (NBR_SEG - 1)];
        const float        t = static_cast<float>(u - (i & ~(NBR_SEG - 1)));
        return ((c[3] * t + c[2]) * t + c[1]) * t + c[0];
    }

private:
    static void build() noexcept;

    // Per segment c0..c3 of a cubic in the position within the period itself (0 to NBR_SEG).
    static inline std::array<std::array<float, 4>, NBR_SEG> _coef = {};
};

template <int BITS, typename F> void InterpFncPeriodic<BITS, F>::init_coef()
{
    static const bool built = (build(), true);  // thread-safe, once
    (void)built;
}

template <int BITS, typename F> void InterpFncPeriodic<BITS, F>::build() noexcept
{
    constexpr double                h = 1.0 / 2048;  // slope step, in segments
    const F                         fnc{};
    std::array<double, NBR_SEG + 1> y{};
    std::array<double, NBR_SEG + 1> d{};
    for (int k = 0; k <= NBR_SEG; ++k)
    {
        y[k] = fnc(static_cast<double>(k) / NBR_SEG);
        d[k] = (fnc((k + h) / NBR_SEG) - fnc((k - h) / NBR_SEG)) / (2 * h);
    }
    for (int k = 0; k < NBR_SEG; ++k)
    {
        const double dy = y[k + 1] - y[k];
        const double a3 = d[k] + d[k + 1] - 2 * dy;
        const double a2 = 3 * dy - 2 * d[k] - d[k + 1];
        const double kk = k;
        _coef[k][3]     = static_cast<float>(a3);
        _coef[k][2]     = static_cast<float>(a2 - 3 * a3 * kk);
        _coef[k][1]     = static_cast<float>(d[k] - 2 * a2 * kk + 3 * a3 * kk * kk);
        _coef[k][0]     = static_cast<float>(y[k] - d[k] * kk + a2 * kk * kk - a3 * kk * kk * kk);
    }
}

}  // namespace dsp
