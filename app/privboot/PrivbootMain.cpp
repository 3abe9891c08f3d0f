// The installer's launcher: starts the installer application with administrator rights.
#include "Privboot.h"

#include <iostream>

int main()
{
    privboot::SystemLaunchPlatform platform;
    return privboot::run_privboot(platform, std::cerr);
}
