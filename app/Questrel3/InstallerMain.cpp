// The installer application (its phases run from run_installer()). It reads no arguments.
#include <cstdio>

int main()
{
    // Only the headless back end exists so far, and it answers every question with its default
    // without showing anything: running the phases on it would report an installation that never
    // asked the user and installed nothing.
    std::fputs("installer: no window system back end is built yet; nothing installed\n", stderr);
    return 1;
}
