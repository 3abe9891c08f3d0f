/*
 * Does exact unsigned arithmetic in place on 32-bit words, lowest word first, with a count of the
 * words in use. Words above that count stay zero, which add relies on, and the top word in use is
 * non-zero, which compare relies on. Operations that can leave zero words on top finish with trim
 * to restore this.
 */
#include "zel/math/BigUint.h"

namespace zel::math
{

void BigUint::trim() noexcept
{
    while (_len > 0 && _word_arr[_len - 1] == 0) { --_len; }
}

void BigUint::set(unsigned __int128 val) noexcept
{
    // Clears the old words first, so a shorter new value leaves nothing above its length.
    for (int i = 0; i < _len; ++i) { _word_arr[i] = 0; }
    _len = 0;
    while (val != 0)
    {
        _word_arr[_len++] = uint32_t(val);
        val >>= 32;
    }
}

void BigUint::shift_left(int n) noexcept
{
    if (_len == 0 || n <= 0) { return; }
    const int words = n / 32;
    const int bits  = n % 32;
    int       top   = _len + words + 1;
    if (top > NBR_WORDS) { top = NBR_WORDS; }
    // Runs from the top down because each word is built from words at or below its own place,
    // which must not be overwritten yet.
    for (int i = top - 1; i >= 0; --i)
    {
        const int      src = i - words;
        const uint64_t hi  = (src >= 0 && src < _len) ? _word_arr[src] : 0;
        const uint64_t lo  = (src - 1 >= 0 && src - 1 < _len) ? _word_arr[src - 1] : 0;
        // Joining two neighbours in 64 bits also works when bits is 0, where a separate right
        // shift by 32 would be undefined.
        _word_arr[i]       = uint32_t(((hi << 32 | lo) << bits) >> 32);
    }
    _len = top;
    trim();
}

void BigUint::mul_small(uint32_t m) noexcept
{
    uint64_t carry = 0;
    for (int i = 0; i < _len; ++i)
    {
        // Can't overflow: the largest product plus the largest carry still fits 64 bits.
        const uint64_t t = uint64_t(_word_arr[i]) * m + carry;
        _word_arr[i]     = uint32_t(t);
        carry            = t >> 32;
    }
    if (carry != 0 && _len < NBR_WORDS) { _word_arr[_len++] = uint32_t(carry); }
    trim();
}

void BigUint::mul_pow(uint32_t base, long n) noexcept
{
    // Largest power of the base that fits 32 bits, applied in chunks.
    uint32_t chunk     = base;
    long     chunk_exp = 1;
    // For base 10 this stops at 10^9 with chunk_exp 9, so n = 20 takes two chunks and two single
    // steps. The base must be at least 2, or the loop would not end.
    while (uint64_t(chunk) * base <= 0xFFFFFFFFu)
    {
        chunk *= base;
        ++chunk_exp;
    }
    for (; n >= chunk_exp; n -= chunk_exp) { mul_small(chunk); }
    for (; n > 0; --n) { mul_small(base); }
}

void BigUint::add(const BigUint& b) noexcept
{
    const int len   = (_len > b._len) ? _len : b._len;
    uint64_t  carry = 0;
    for (int i = 0; i < len; ++i)
    {
        // Reads this number's words past its own length when b is longer; they are zero.
        const uint64_t t = uint64_t(_word_arr[i]) + (i < b._len ? b._word_arr[i] : 0) + carry;
        _word_arr[i]     = uint32_t(t);
        carry            = t >> 32;
    }
    _len = len;
    if (carry != 0 && _len < NBR_WORDS) { _word_arr[_len++] = uint32_t(carry); }
}

void BigUint::sub(const BigUint& b) noexcept
{
    int64_t borrow = 0;
    for (int i = 0; i < _len; ++i)
    {
        const int64_t t = int64_t(_word_arr[i]) - (i < b._len ? b._word_arr[i] : 0) - borrow;
        // A negative t wraps modulo 2^32 and borrows from the next word: 2^32 - 1 leaves
        // 0xFFFFFFFF below and 0 on top, which trim drops.
        _word_arr[i]    = uint32_t(t);
        borrow          = (t < 0) ? 1 : 0;
    }
    trim();
}

int BigUint::compare(const BigUint& a, const BigUint& b) noexcept
{
    // With no zero words on top, the longer number is the larger.
    if (a._len != b._len) { return (a._len < b._len) ? -1 : 1; }
    for (int i = a._len - 1; i >= 0; --i)
    {
        if (a._word_arr[i] != b._word_arr[i]) { return (a._word_arr[i] < b._word_arr[i]) ? -1 : 1; }
    }
    return 0;
}

}  // namespace zel::math
