// Texts typed into time and frequency fields: scanned in every display unit, and every value
// read back is printed into buffers of the exact announced size (an overrun is an ASan report).
#include "mppi/units/FreqUnit.h"
#include "mppi/units/TimeUnit.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace
{

void print_all(const mppi::TimeUnit& tu, const mppi::FreqUnit& fu, double val, int len)
{
    // print_time writes len characters and a terminator; print_freq takes the whole buffer size.
    auto time_buf = std::make_unique<char[]>(std::size_t(len) + 1);
    tu.print_time(time_buf.get(), val, len);
    mppi::TimeUnit::print_beat_fraction(time_buf.get(), val, len);
    auto freq_buf = std::make_unique<char[]>(std::size_t(len) + 1);
    fu.print_freq(freq_buf.get(), val, len + 1);
    fu.print_freq_hz(freq_buf.get(), val, len + 1);
    fu.print_freq_nt(freq_buf.get(), val, len + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) { return 0; }
    const int         len   = 1 + data[0] % 40;
    const double      tempo = 20.0 + data[1];
    const std::string txt(reinterpret_cast<const char*>(data + 2), size - 2);  // may hold NULs

    for (int unit = 0; unit < 3; ++unit)
    {
        mppi::TimeUnit tu;
        tu.set_unit(mppi::TimeUnit::UnitType(unit));
        tu.set_tempo(tempo);
        mppi::FreqUnit fu;
        fu.set_unit(mppi::FreqUnit::Unit(unit & 1));

        bool         ok    = false;
        const double arr[] = {tu.scan_time(txt.c_str(), ok),   tu.scan_time_ms(txt.c_str(), ok),
                              tu.scan_time_s(txt.c_str(), ok), tu.scan_time_beats(txt.c_str(), ok),
                              fu.scan_freq(txt.c_str(), ok),   fu.scan_freq_hz(txt.c_str(), ok),
                              fu.scan_freq_nt(txt.c_str(), ok)};
        for (double val : arr) { print_all(tu, fu, val, len); }
    }
    return 0;
}
