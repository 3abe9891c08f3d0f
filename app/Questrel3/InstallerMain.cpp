// The installer application (its phases run from run_installer()). It reads no arguments but
// --help.
#include "Questrel3/EventScript.h"
#include "Questrel3/Executer.h"
#include "Questrel3/Platform.h"
#include "Questrel3/Startup.h"
#include "Questrel3/X11Backend.h"

#include <cstdio>
#include <cstring>

namespace
{

const char* const HELP_0 =
    "Usage: installer\n"
    "Installs Tessaron VX from the bundle this program lies in (<name>.app/Contents/Linux-x86_64/),\n"
    "on the display named by DISPLAY; privboot starts it with administrator rights.\n"
    "\n"
    "Exit status:\n"
    "  0  installed, every installation step done\n"
    "  1  stopped by an error, or an installation step failed: the installation is not complete\n"
    "  2  the event script named by TVX_INSTALLER_EVENTS could not be read (tests)\n"
    "  3  stopped by the user: the licence declined, the folder choice cancelled, the window\n"
    "     closed\n";

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    {
        std::fputs(HELP_0, stdout);
        return installer::STATUS_DONE;
    }
    // A stop by signal stops the installation command too, and removes its folder.
    Executer::install_signal_handlers();
    Executer::set_program_args(argc, argv);
    // Tests drive the whole program headless from a file of scripted events.
    int scripted_status = 0;
    if (installer::run_event_script_if_asked(scripted_status)) { return scripted_status; }
    // The user's display, as privboot hands it over (DISPLAY and XAUTHORITY) when the installer
    // runs as root. Without it the window cannot be made: the run stops through its fatal path,
    // logged, having installed nothing.
    installer::platform::X11Backend backend;
    if (backend.get_display_name().empty())
    {
        set_start_problem("no display to show the installer on (DISPLAY is not set)");
    }
    else if (!backend.is_connected())
    {
        set_start_problem("cannot open the display '" + backend.get_display_name() + "'");
    }
    installer::platform::set_backend(&backend);
    const int status = run_installer();
    installer::platform::set_backend(nullptr);
    return status;
}
