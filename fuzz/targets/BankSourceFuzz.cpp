// Readable bank sources into the reader: a layout fault must end in its error, nothing else.
#include "dsprun/BankSource.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data_ptr, std::size_t len)
{
    const std::string text(reinterpret_cast<const char*>(data_ptr), len);
    try
    {
        const dsprun::BankSource src = dsprun::BankSource::parse("fuzz", text);
        if (src.use_prog_arr().empty() ||
            int(src.use_prog_arr().size()) > dsprun::BankSource::MAX_NBR_PROG)
        {
            __builtin_trap();
        }
        // A program taken for unpitched or decaying always says why; a range read is one.
        for (const dsprun::BankSource::Program& prog : src.use_prog_arr())
        {
            if (prog._unpitched_line != 0 && prog._unpitched.empty()) { __builtin_trap(); }
            if (prog._decays_line != 0 && prog._decays.empty()) { __builtin_trap(); }
            if (prog._range_line != 0 &&
                !(0 <= prog._range_lo && prog._range_lo < prog._range_hi && prog._range_hi <= 127))
            {
                __builtin_trap();
            }
        }
    }
    catch (const dsprun::BankSource::Error&)
    {
    }
    return 0;
}
