#pragma once

#include "Questrel3/FatalException.h"
#include "Questrel3/ScriptExecuter.h"

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace tvx::test
{

// Breaks of the rules an installation script must keep so that each line does what it seems to,
// one report "line N: ..." each (N counts the script's lines, comments and blank lines left out):
// a shell line holds no '=' (it would be read as an assignment; an intended assignment is written
// "key = value"); no key reference ($key) stands inside quotes in a shell line (its value is put
// in quoted already); a condition's block holds no '}' but on the line that ends it (the first
// one ends a skipped block), and every block ends.
inline std::vector<std::string> script_rule_breaks(const std::string& script)
{
    const std::vector<std::string> lines = ScriptExecuter::cut_lines(script);
    std::vector<std::string>       out;
    auto                           starts = [](const std::string& l, const char* kw_0)
    { return ScriptExecuter::does_start_with_symbol(l, kw_0); };
    auto has = [](const std::string& l, const char* s_0)
    { return l.find(s_0) != std::string::npos; };
    enum Kind
    {
        COND,
        END,
        ASSIGN,
        STATEMENT,
        SHELL
    };
    auto kind_of = [&](const std::string& l)
    {
        if (starts(l, "if") && (has(l, "==") || has(l, "!="))) { return COND; }
        if (starts(l, "}")) { return END; }
        if (has(l, "=")) { return ASSIGN; }
        for (const char* kw_0 :
             {"choose_folder", "dialog_1", "dialog_2", "dialog_3", "write", "append", "print_log"})
        {
            if (starts(l, kw_0)) { return STATEMENT; }
        }
        return SHELL;
    };

    // The keys: those the windows set, the resource folder, and every key a statement names.
    std::set<std::string> keys = {"install_au", "install_vst", "install_rtas", "install_stal",
                                  "install_cs", "install_fs",  "resource_path"};
    for (const std::string& l : lines)
    {
        std::vector<std::string> parts;
        try
        {
            switch (kind_of(l))
            {
            case COND:
                ScriptExecuter::parse_cut(parts, {"if", "(", has(l, "==") ? "==" : "!=", ")", "{"},
                                          l);
                keys.insert(parts[2]);
                break;
            case ASSIGN:
                ScriptExecuter::parse_cut(parts, {"="}, l);
                keys.insert(parts[0]);
                break;
            default: break;
            }
            if (starts(l, "write") || starts(l, "append"))
            {
                ScriptExecuter::parse_cut(
                    parts, {starts(l, "write") ? "write" : "append", "(", ",", ")"}, l);
                keys.insert(parts[3]);
            }
        }
        catch (const FatalException&)
        {
        }
    }
    keys.erase("");

    static const std::regex assignment(R"(^[ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]+=[ \t])");
    bool                    in_block   = false;
    size_t                  block_line = 0;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const std::string& l  = lines[i];
        const std::string  at = "line " + std::to_string(i + 1) + ": ";
        const Kind         k  = kind_of(l);
        if (in_block && k != END && has(l, "}")) { out.push_back(at + "'}' inside a block"); }
        if (k == COND)
        {
            if (in_block) { out.push_back(at + "condition inside a block"); }
            in_block   = true;
            block_line = i;
        }
        else if (k == END)
        {
            if (!in_block) { out.push_back(at + "block end without a condition"); }
            in_block = false;
        }
        else if (k == ASSIGN && !std::regex_search(l, assignment))
        {
            out.push_back(at + "'=' in a shell line");
        }
        else if (k == SHELL)
        {
            char quote = 0;
            for (size_t p = 0; p < l.size(); ++p)
            {
                const char c = l[p];
                if (quote == 0 && (c == '\'' || c == '"')) { quote = c; }
                else if (quote != 0 && c == quote) { quote = 0; }
                else if (quote != 0 && c == '$')
                {
                    const auto it = std::find_if(keys.begin(), keys.end(),
                                                 [&](const std::string& key) {
                                                     return l.compare(p + 1, key.size(), key) == 0;
                                                 });
                    if (it != keys.end())
                    {
                        out.push_back(at + "$" + *it + " inside quotes");
                        break;
                    }
                }
            }
        }
    }
    if (in_block) { out.push_back("line " + std::to_string(block_line + 1) + ": block not ended"); }
    return out;
}

}  // namespace tvx::test
