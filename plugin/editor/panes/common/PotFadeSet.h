#pragma once

#include "pengui/ctrl/pot/PotInterface.h"

#include <array>
#include <cstdint>

// The pots of a strip that are drawn faded while their setting has no effect: bit k of a mask
// fades pot k. Pots not given yet are passed over. Not owned. GUI thread only.
template <int N> class PotFadeSet
{
public:
    static_assert(N > 0 && N < 32);
    static constexpr uint32_t ALL_MASK = (1u << N) - 1;
    static constexpr float    FADED    = 0.25f;

    void set_pots(const std::array<pengui::PotInterface*, N>& pot_arr) noexcept
    {
        _pot_arr = pot_arr;
    }

    // Sets or clears the bits of bits in mask.
    static void set_bits(uint32_t& mask, uint32_t bits, bool flag) noexcept
    {
        if (flag) { mask |= bits; }
        else { mask &= ~bits; }
    }

    // Draws every pot at FADED or opaque by its bit of mask.
    void show(uint32_t mask)
    {
        for (int k = 0; k < N; ++k)
        {
            pengui::PotInterface* pot_ptr = _pot_arr[size_t(k)];
            if (pot_ptr == nullptr) { continue; }
            pot_ptr->set_transparency(((mask >> k) & 1u) != 0 ? FADED : 1.0f);
            pot_ptr->refresh_display();
        }
    }

private:
    std::array<pengui::PotInterface*, N> _pot_arr{};
};
