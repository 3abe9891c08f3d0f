// The installer application (its phases run from run_installer()). It reads no arguments.
#include "Questrel3/EventScript.h"
#include "Questrel3/Platform.h"
#include "Questrel3/Startup.h"
#include "Questrel3/X11Backend.h"

#include <cstdio>

int main()
{
    // Tests drive the whole program headless from a file of scripted events.
    int scripted_status = 0;
    if (installer::run_event_script_if_asked(scripted_status)) { return scripted_status; }
    // The user's display, as privboot hands it over (DISPLAY and XAUTHORITY) when the installer
    // runs as root. Without it the window cannot be made: the run stops through its fatal path,
    // logged, having installed nothing.
    installer::platform::X11Backend backend;
    if (backend.get_display_name().empty())
    {
        std::fputs("installer: no display to show the installer on (DISPLAY is not set); nothing "
                   "installed\n",
                   stderr);
    }
    else if (!backend.is_connected())
    {
        std::fprintf(stderr, "installer: cannot open the display '%s'; nothing installed\n",
                     backend.get_display_name().c_str());
    }
    installer::platform::set_backend(&backend);
    const int status = run_installer();
    installer::platform::set_backend(nullptr);
    return status;
}
