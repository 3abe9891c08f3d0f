// The installer application. It reads no arguments.
#include "Questrel3/Startup.h"

int main() { return run_installer(); }
