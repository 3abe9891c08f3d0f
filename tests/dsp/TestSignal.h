#pragma once

#include <cstddef>
#include <cstdint>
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

// Values in [-1, 1) made from an integer generator alone: the same bits with any library, for
// tests that hold outputs to hashes.
inline std::vector<float> make_lcg_signal(std::size_t n, uint32_t seed)
{
    std::vector<float> v(n);
    for (auto& x : v)
    {
        seed = seed * 1664525u + 1013904223u;
        x    = float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23);
    }
    return v;
}

// A length and the hash of what it gives.
struct LenHash
{
    long     len;
    uint64_t hash;
};

// FNV-1a of the bytes, going on from h.
inline uint64_t fnv1a(const void* ptr, std::size_t len, uint64_t h = 1469598103934665603ull)
{
    const auto* c = static_cast<const unsigned char*>(ptr);
    for (std::size_t i = 0; i < len; ++i)
    {
        h ^= c[i];
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace tvx::test
