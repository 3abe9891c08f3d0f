/*
 * Stores a magnitude as 28-bit limbs and does the limb-level work: packing to and from a 128-bit
 * integer, rounded right shifts, and a full product cut back to N limbs. Shifts go through the
 * packed integer, while products need twice the width and are built in a separate limb array.
 */
#include "zel/math/IntMultiPrec.h"

namespace zel::math
{

template <int N> void IntMultiPrec<N>::clear() noexcept
{
    for (auto& l : _limb_arr) { l = 0; }
    _neg_flag = false;
}

template <int N> bool IntMultiPrec<N>::is_zero() const noexcept
{
    for (auto l : _limb_arr)
    {
        if (l != 0) { return false; }
    }
    return true;
}

template <int N> typename IntMultiPrec<N>::U128 IntMultiPrec<N>::get_mag() const noexcept
{
    U128 m = 0;
    for (int i = N - 1; i >= 0; --i) { m = (m << LIMB_BITS) + _limb_arr[i]; }
    return m;
}

template <int N> void IntMultiPrec<N>::set_mag(U128 mag) noexcept
{
    for (int i = 0; i < N - 1; ++i)
    {
        _limb_arr[i] = uint32_t(mag) & LIMB_MASK;
        mag >>= LIMB_BITS;
    }
    // The top limb is left unmasked so that up to 4 carry bits above 28 survive.
    _limb_arr[N - 1] = uint32_t(mag);
}

template <int N> void IntMultiPrec<N>::shift_right(int n, bool round_flag) noexcept
{
    if (n <= 0) { return; }
    // Shifting by the full width or more gives zero, with no rounding, and keeps the sign.
    if (n >= NBR_BITS)
    {
        for (auto& l : _limb_arr) { l = 0; }
        return;
    }
    U128 m = get_mag();
    if (round_flag) { m += U128(1) << (n - 1); }
    set_mag(m >> n);
}

template <int N>
long IntMultiPrec<N>::mul_normalise(const IntMultiPrec& b, bool round_flag) noexcept
{
    constexpr int P               = 2 * N;
    uint64_t      prod_arr[P + 1] = {};
    for (int i = 0; i < N; ++i)
    {
        uint64_t carry = 0;
        for (int j = 0; j < N; ++j)
        {
            const uint64_t t = prod_arr[i + j] + uint64_t(_limb_arr[i]) * b._limb_arr[j] + carry;
            prod_arr[i + j]  = t & LIMB_MASK;
            carry            = t >> LIMB_BITS;
        }
        for (int k = i + N; carry != 0 && k <= P; ++k)
        {
            const uint64_t t = prod_arr[k] + carry;
            prod_arr[k]      = t & LIMB_MASK;
            carry            = t >> LIMB_BITS;
        }
    }
    _neg_flag = (_neg_flag != b._neg_flag);

    int top = P - 1;
    while (top >= 0 && prod_arr[top] == 0) { --top; }
    if (top < 0)
    {
        for (auto& l : _limb_arr) { l = 0; }
        return 0;
    }
    // Rounding applies when limbs fall below the kept window. With N = 4 and top = 6, limbs 3 to 6
    // are kept and half a limb is added at limb 2.
    if (round_flag && top >= N)
    {
        // Half of the limb below the kept window, carried upwards.
        uint64_t carry = uint64_t(1) << (LIMB_BITS - 1);
        for (int k = top - N; carry != 0 && k < P; ++k)
        {
            const uint64_t t = prod_arr[k] + carry;
            prod_arr[k]      = t & LIMB_MASK;
            carry            = t >> LIMB_BITS;
        }
        // A carry out of the old top limb moves the window up by one.
        if (top + 1 < P && prod_arr[top + 1] != 0) { ++top; }
    }
    for (int i = 0; i < N; ++i)
    {
        // A product with fewer than N limbs is moved up and padded with zeros below: top = 1 fills
        // limbs 2 and 3 and returns 6.
        const int src = top - (N - 1) + i;
        _limb_arr[i]  = (src >= 0) ? uint32_t(prod_arr[src]) : 0;
    }
    return long(P - 1 - top);
}

template class IntMultiPrec<4>;

}  // namespace zel::math
