#pragma once

#include <cstdint>

namespace zel::math
{

// Signed magnitude of N limbs of 28 bits each, least significant limb first. The top limb may
// briefly hold more than 28 bits (a carry) until the owner normalises it.
template <int N> class IntMultiPrec
{
    static_assert(N >= 1 && N <= 4, "the working magnitude is a 128-bit integer");

public:
    using U128 = unsigned __int128;

    static constexpr int      LIMB_BITS = 28;
    static constexpr uint32_t LIMB_MASK = (uint32_t(1) << LIMB_BITS) - 1;
    static constexpr int      NBR_BITS  = N * LIMB_BITS;

    virtual ~IntMultiPrec() = default;

    void clear() noexcept;
    bool is_zero() const noexcept;

    // Divides the magnitude by 2^n; with round_flag, adds 2^(n-1) first (half up).
    void shift_right(int n, bool round_flag) noexcept;
    // Keeps the N limbs of the 2N-limb product from its highest non-zero limb down; returns
    // 2N - 1 - the index of that limb (0 for a zero product).
    long mul_normalise(const IntMultiPrec& b, bool round_flag) noexcept;

    U128 get_mag() const noexcept;
    void set_mag(U128 mag) noexcept;  // mag < 2^(28 * N + 4)

    uint32_t _limb_arr[N] = {};
    bool     _neg_flag    = false;
};

}  // namespace zel::math
