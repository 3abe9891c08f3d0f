// tvx-host: plays the host for a plug-in bundle, offline, from the command line.
#include "EditorSession.h"
#include "HostOptions.h"
#include "HostSession.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h")
    {
        std::fputs(host::get_usage_text(), args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    try
    {
        const host::HostOptions opt = host::parse_args(args);
        if (opt.window_flag) { host::run_editor_session(opt, 0, std::cout); }
        else { host::run_host(opt, std::cout); }
        return 0;
    }
    catch (const host::UsageError& e)
    {
        std::cerr << "tvx-host: " << e.what() << "\n\n" << host::get_usage_text();
        return 2;
    }
    catch (const std::exception& e)
    {
        std::cerr << "tvx-host: " << e.what() << "\n";
        return 1;
    }
}
