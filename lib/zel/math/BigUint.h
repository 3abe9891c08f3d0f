#pragma once

#include <cstdint>

namespace zel::math
{

// Unsigned integer of at most 2048 bits, on the stack: enough for every double scaled by the
// powers of 2 and 10 that exact digit generation needs. Results past the capacity are cut.
class BigUint
{
public:
    static constexpr int NBR_WORDS = 64;

    BigUint() = default;
    explicit BigUint(unsigned __int128 val) noexcept { set(val); }

    void set(unsigned __int128 val) noexcept;
    bool is_zero() const noexcept { return _len == 0; }

    void shift_left(int n) noexcept;
    void mul_small(uint32_t m) noexcept;
    void mul_pow(uint32_t base, long n) noexcept;  // times base^n, n >= 0
    void add(const BigUint& b) noexcept;
    void sub(const BigUint& b) noexcept;  // requires *this >= b

    static int compare(const BigUint& a, const BigUint& b) noexcept;

private:
    void trim() noexcept;

    uint32_t _word_arr[NBR_WORDS] = {};
    int      _len                 = 0;  // words in use; the top one is non-zero
};

}  // namespace zel::math
