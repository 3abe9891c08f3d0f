// The installer's event scripts (the file TVX_INSTALLER_EVENTS names) on arbitrary bytes: a wrong
// line is refused with its number and queues nothing; counts stay bounded.
#include "Questrel3/EventScript.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    installer::platform::HeadlessBackend backend;
    installer::EventScriptSettings       settings;
    std::string                          err;
    const std::string                    text(reinterpret_cast<const char*>(data), size);
    const bool ok = installer::load_event_script(text, backend, settings, err);
    installer::platform::QueuedEvent q;
    long                             nbr = 0;
    while (backend.pop_script(q)) { ++nbr; }
    if ((!ok && (nbr != 0 || err.compare(0, 5, "line ") != 0)) || nbr > 2000000)
    {
        __builtin_trap();
    }
    return 0;
}
