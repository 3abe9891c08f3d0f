#pragma once

#include "LaunchPlatform.h"

#include <ostream>

namespace privboot
{

// The launcher's run: asks for administrator rights, finds the first application bundle in its
// own resource folder and starts its executable with those rights, reporting each step on err.
// Answers 0 once the application runs, 1 when nothing was started.
int run_privboot(LaunchPlatform& platform, std::ostream& err);

}  // namespace privboot
