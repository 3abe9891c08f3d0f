// tvx-host: plays the host for a plug-in bundle, offline, from the command line.
#include "EditorSession.h"
#include "HostOptions.h"
#include "HostSession.h"
#include "StopSignals.h"

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

// Parses and checks the options, runs one session and turns its outcome into the exit code. The
// handlers for the more specific exceptions stand before std::exception, since the first match
// wins.
int main(int argc, char* argv[])
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
    {
        std::fputs(host::get_usage_text(), stderr);
        return 2;
    }
    // Wherever it stands: a user adds it to the line that failed.
    if (std::find_if(args.begin(), args.end(),
                     [](const std::string& a) { return a == "--help" || a == "-h"; }) != args.end())
    {
        std::fputs(host::get_usage_text(), stdout);
        return 0;
    }
    try
    {
        // The checks run before either session starts, so a UsageError from them ends with 2
        // before anything is rendered.
        const host::HostOptions opt = host::parse_args(args);
        host::check_option_use(opt);
        host::check_file_roles(opt);
        host::check_bank_name(opt);
        host::SampleReport rep;
        // Descriptor 0 is standard input, where the commands are read; their answers go to
        // standard output.
        if (opt.window_flag) { rep = host::run_editor_session(opt, 0, std::cout); }
        else
        {
            rep = host::run_host(opt, std::cout, &host::catch_stop_signals());
            // A listing renders nothing, so there is nothing to say about samples.
            if (opt.list_flag || opt.out_path.empty()) { return 0; }
        }
        // Flushed first, so that the session's output comes before the warnings on stderr.
        std::cout.flush();
        return host::report_missing_samples(rep, opt.allow_missing_samples_flag, opt.out_path,
                                            std::cerr);
    }
    catch (const host::UsageError& e)
    {
        std::cerr << "tvx-host: " << e.what() << " (tvx-host --help lists the options)\n";
        return 2;
    }
    catch (const host::RenderInterrupted& e)
    {
        // sigabbrev_np gives the name without its prefix, "INT" for SIGINT, hence the "SIG"
        // written before it.
        std::cout.flush();
        std::cerr << "tvx-host: " << e.what() << " by SIG" << ::sigabbrev_np(e.signal())
                  << "; no output was written\n";
        // The shell's convention for a death by signal: SIGINT is 2, so 130.
        return 128 + e.signal();
    }
    catch (const std::exception& e)
    {
        std::cerr << "tvx-host: " << e.what() << "\n";
        return 1;
    }
}
