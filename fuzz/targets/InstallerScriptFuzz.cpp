// The installation script's line language on arbitrary bytes: cutting a script into lines, cutting
// each line into the parts of every statement, reducing parts to values, and putting the keys'
// values into shell and log lines. A malformed line ends in the installer's own fatal exception,
// never in a read past the text; no statement runs, so nothing is written or started.
#include "Questrel3/FatalException.h"
#include "Questrel3/Platform.h"
#include "Questrel3/ScriptExecuter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

class Probe : public ScriptExecuter
{
public:
    using ScriptExecuter::ScriptExecuter;
    using ScriptExecuter::replace_keys;
};

// The separators of every statement, as the interpreter cuts them.
const std::vector<std::vector<std::string>> SEPARATORS = {
    {"if", "(", "==", ")", "{"},
    {"if", "(", "!=", ")", "{"},
    {"="},
    {"choose_folder", "(", ",", ")"},
    {"dialog_1", "(", ",", ",", ")"},
    {"dialog_2", "(", ",", ",", ",", ",", ")"},
    {"dialog_3", "(", ",", ",", ",", ",", ",", ")"},
    {"write", "(", ",", ")"},
    {"append", "(", ",", ")"},
    {"print_log", "(", ")"},
};

// Lines looked at closely per input: enough for the shipped script, bounded for long inputs.
constexpr size_t MAX_LINES = 64;

void check(bool ok)
{
    if (!ok) { __builtin_trap(); }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // No log: the bundle holds no log name, so failures only raise their exceptions.
    static const bool once = []
    {
        installer::platform::set_bundle_path("/nonexistent/tvx-fuzz/installer.app");
        installer::platform::set_user_logs_folder("/nonexistent/tvx-fuzz/logs");
        return true;
    }();
    (void)once;

    const std::string txt(reinterpret_cast<const char*>(data), size);
    Probe             script(txt);
    const std::vector<std::string>& lines = script.get_lines();
    for (const std::string& l : lines)
    {
        check(!l.empty() && l.find_first_of("\r\n") == std::string::npos && l.compare(0, 2, "//") != 0 &&
              l.find_first_not_of(" \t") != std::string::npos);
    }
    const size_t nbr = std::min(lines.size(), MAX_LINES);
    for (size_t k = 0; k < nbr; ++k)
    {
        const std::string& line = lines[k];
        for (const auto& seps : SEPARATORS)
        {
            try
            {
                std::vector<std::string> parts;
                ScriptExecuter::parse_cut(parts, seps, line);
                check(parts.size() == seps.size() + 1);
                for (const std::string& p : parts) { check(p.size() <= line.size()); }
                // Assignments become keys, as the interpreter sets them.
                if (seps.size() == 1) { script.set_initial_key_value(parts[0], parts[1]); }
            }
            catch (const FatalException&)
            {
            }
        }
        try
        {
            check(ScriptExecuter::reduce_value(line).size() <= line.size());
        }
        catch (const FatalException&)
        {
        }
    }
    for (size_t k = 0; k < nbr; ++k)
    {
        for (const bool quote_flag : {true, false})
        {
            std::string out = lines[k];
            script.replace_keys(out, quote_flag);
            // Only references change a line.
            if (lines[k].find('$') == std::string::npos) { check(out == lines[k]); }
        }
    }
    return 0;
}
