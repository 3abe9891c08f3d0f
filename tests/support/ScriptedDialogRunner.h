/*
 * Takes the place of the dialog runner and answers run() from a queue that push() fills. Each call
 * adds its arguments and the redraw flag at the same position of two arrays, and the has_arg
 * functions search them by call number, with 0 for the first dialog.
 */
#pragma once

#include "sys/VarMac.h"
#include "sys/linux/DialogRunner.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace tvx::test
{

// Installed while it lives. Answers each dialog from a script and records what it was asked
// and the redraw flag then.
class ScriptedDialogRunner : public sys::DialogRunnerInterface
{
public:
    struct Answer
    {
        int         _exit_code;
        std::string _out;
    };

    ScriptedDialogRunner() { sys::set_dialog_runner(this); }
    // Sets null, not the runner installed before, so these objects should not be nested.
    ~ScriptedDialogRunner() override { sys::set_dialog_runner(nullptr); }

    void push(int exit_code, std::string out)
    {
        _answer_arr.push_back({exit_code, std::move(out)});
    }

    int run(const std::vector<std::string>& argv, std::string& out) override
    {
        // Recorded before the script is consulted, so a call that finds no answer left is on
        // record too; out then stays unchanged.
        _argv_arr.push_back(argv);
        _redraw_arr.push_back(sys::VarMac::use_instance().get_redraw_flag());
        if (_answer_arr.empty()) { return NOT_SHOWN; }
        const Answer a = _answer_arr.front();
        _answer_arr.pop_front();
        out = a._out;
        return a._exit_code;
    }

    bool has_arg(size_t call, const std::string& arg) const
    {
        // at() throws when that many dialogs were not asked for.
        const std::vector<std::string>& argv = _argv_arr.at(call);
        return std::find(argv.begin(), argv.end(), arg) != argv.end();
    }
    bool has_arg_prefix(size_t call, const std::string& prefix) const
    {
        for (const std::string& a : _argv_arr.at(call))
        {
            if (a.compare(0, prefix.size(), prefix) == 0) { return true; }
        }
        return false;
    }

    std::deque<Answer>                    _answer_arr;
    std::vector<std::vector<std::string>> _argv_arr;
    std::vector<bool>                     _redraw_arr;
};

}  // namespace tvx::test
