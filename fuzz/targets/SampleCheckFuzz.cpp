// Sample files the user picks for an oscillator: whatever the bytes, the editor's check answers
// one of its codes, and a file it accepts gives a channel of the file, never beyond.
#include "editor/ZDMalvarinGui.h"

#include "InputFile.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = "/tmp/tvx_fuzz_spl_check_" + std::to_string(::getpid()) + ".wav";
    if (!write_input_file(path, data, size)) { return 0; }
    for (int osc = -1; osc <= 1; ++osc)
    {
        int        chn   = osc;
        const int  ret   = ZDMalvarinGui::check_sample_format(path.c_str(), chn);
        const bool known = ret == 0 || ret == -997 || ret == -998 || ret == -999 || ret == -1000;
        if (!known) { std::abort(); }
        if (ret == 0 && (chn > osc || chn > 1)) { std::abort(); }
        if (ret != 0 && chn != osc) { std::abort(); }
    }
    ::unlink(path.c_str());
    return 0;
}
