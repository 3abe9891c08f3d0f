#pragma once

// Buffers for the block-mixing kernel tests: two planar sources, one interleaved source and the
// same three shapes as destinations, each 16-byte aligned with guard floats on both sides.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tvx::test
{

class MixBufs
{
public:
    static constexpr long  kMax   = 128;  // frames
    static constexpr long  kPad   = 8;    // guard floats on each side (keeps the alignment)
    static constexpr long  kLen   = kPad + 2 * kMax + kPad;
    static constexpr float kGuard = 12345.f;

    // Sources and destinations in [-1, 1] from a fixed seed; guards hold kGuard.
    explicit MixBufs(std::uint32_t seed = 1)
    {
        for (auto& b : _raw)
        {
            for (long i = 0; i < kLen; ++i)
            {
                const bool inside = i >= kPad && i < kPad + 2 * kMax;
                seed              = seed * 1103515245u + 12345u;
                b[i] = inside ? static_cast<float>((seed >> 8) & 0xffff) / 32767.5f - 1.f : kGuard;
            }
        }
    }

    float* s0() { return _raw[0] + kPad; }
    float* s1() { return _raw[1] + kPad; }
    float* si() { return _raw[2] + kPad; }
    float* d0() { return _raw[3] + kPad; }
    float* d1() { return _raw[4] + kPad; }
    float* di() { return _raw[5] + kPad; }

    // Every float of every buffer, guards included, within tol * max(1, |expected|); NaNs must
    // match NaNs.
    static ::testing::AssertionResult near(const MixBufs& a, const MixBufs& e, double tol)
    {
        for (int b = 0; b < 6; ++b)
        {
            for (long i = 0; i < kLen; ++i)
            {
                const double x  = a._raw[b][i];
                const double y  = e._raw[b][i];
                const bool   ok = (std::isnan(x) && std::isnan(y)) ||
                                std::fabs(x - y) <= tol * std::fmax(1.0, std::fabs(y));
                if (!ok)
                {
                    return ::testing::AssertionFailure()
                           << "buffer " << b << " float " << (i - kPad) << ": " << x << " expected "
                           << y;
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    static bool same_bits(const MixBufs& a, const MixBufs& e)
    {
        return std::memcmp(a._raw, e._raw, sizeof(a._raw)) == 0;
    }

private:
    alignas(16) float _raw[6][kLen];
};

}  // namespace tvx::test
