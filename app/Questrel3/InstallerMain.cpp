// The installer application (its phases run from run_installer()). It reads no arguments.
#include "Questrel3/EventScript.h"

#include <cstdio>

int main()
{
    // Tests drive the whole program headless from a file of scripted events.
    int status = 0;
    if (installer::run_event_script_if_asked(status)) { return status; }
    // Only the headless back end exists so far, and it answers every question with its default
    // without showing anything: running the phases on it would report an installation that never
    // asked the user and installed nothing.
    std::fputs("installer: no window system back end is built yet; nothing installed\n", stderr);
    return 1;
}
