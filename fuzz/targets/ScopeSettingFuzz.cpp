// The stored text of the scopes' display switch, as the key store hands it over (the node file
// itself has its own target): any bytes, NULs included, read as "%d" would, without overflow.
#include "editor/sections/GuiOscilloMgr.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string txt =
        (size == 0) ? std::string() : std::string(reinterpret_cast<const char*>(data), size);
    for (bool start : {false, true})
    {
        bool flag = start;
        GuiOscilloMgr::parse_display_flag(txt, flag);
    }
    return 0;
}
