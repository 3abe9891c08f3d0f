#include "pengui/pic/TrapezSubPixColRenderer.h"

#include <array>

namespace pengui
{

namespace
{

std::array<uint8_t, OscilloGamma::SIZE> build_gamma() noexcept
{
    std::array<uint8_t, OscilloGamma::SIZE> table{};
    table[0] = 0;
    for (int i = 1; i < OscilloGamma::SIZE; ++i)
    {
        const double v   = 256.0 * std::exp(0.7 * std::log(double(i) / 256.0));
        table[size_t(i)] = uint8_t(std::min(basic::round_int(v), 255));
    }
    return table;
}

}  // namespace

const uint8_t* OscilloGamma::use_table() noexcept
{
    // Built by the first caller; later callers, on any thread, wait for it once.
    static const std::array<uint8_t, SIZE> table = build_gamma();
    return table.data();
}

}  // namespace pengui
