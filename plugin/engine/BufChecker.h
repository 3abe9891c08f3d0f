#pragma once

// Debug check of audio buffers for runaway values.
class BufChecker
{
public:
    BufChecker() = delete;

    // True when every |buf[i]| is below lim (and for nbr_spl <= 0); false at the first sample
    // that is not, a NaN included.
    static bool check_big_numbers(const float buf_ptr[], long nbr_spl, float lim) noexcept;
};
