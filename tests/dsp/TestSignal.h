#pragma once

#include <cstddef>
#include <random>
#include <vector>

namespace tvx::test
{

// Uniform noise in [-1, 1), the same for the same seed.
inline std::vector<float> make_noise(std::size_t n, unsigned seed)
{
    std::mt19937                          gen(seed);
    std::uniform_real_distribution<float> dist(-1.f, 1.f);
    std::vector<float>                    v(n);
    for (auto& x : v) { x = dist(gen); }
    return v;
}

}  // namespace tvx::test
