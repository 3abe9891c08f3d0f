// What the installer's desktop dialogs take from outside: texts to show (resource and script
// texts, any bytes) and the dialog program's output. The first byte is the exit code, the rest
// the program's output, then the button labels after each zero byte.
#include "Questrel3/ZenityDialogs.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using installer::platform::ZenityDialogs;
    const std::string txt(reinterpret_cast<const char*>(data), size);
    // Shown text is valid UTF-8, so a second pass changes nothing.
    const std::string shown = installer::platform::to_display_text(txt);
    if (installer::platform::to_display_text(shown) != shown) { __builtin_trap(); }

    if (size == 0) { return 0; }
    const int                exit_code = int(data[0]) - 2;
    std::vector<std::string> part_arr;
    size_t                   beg = 1;
    while (beg <= txt.size())
    {
        const size_t end = std::min(txt.find('\0', beg), txt.size());
        part_arr.push_back(txt.substr(beg, end - beg));
        beg = end + 1;
    }
    const std::vector<std::string> buttons(part_arr.begin() + 1, part_arr.end());
    const int answer = ZenityDialogs::map_alert_answer(exit_code, part_arr[0], buttons);
    if (answer < 0 || answer > 3 || answer > int(std::max<size_t>(buttons.size(), 1)))
    {
        __builtin_trap();
    }
    ZenityDialogs dialogs;
    if (dialogs.make_alert_args(installer::platform::AlertKind::STOP, part_arr[0], txt, buttons)
            .size() > 7)
    {
        __builtin_trap();
    }
    return 0;
}
