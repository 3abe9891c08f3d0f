#pragma once

#include "Questrel3/HeadlessBackend.h"

#include <string>

// A file of scripted window events for the headless back end, so the whole installer program can
// be driven without a window system (end-to-end tests). Only the environment variable
// TVX_INSTALLER_EVENTS, naming such a file, makes the program run headless.
//
// One line each; blanks separate the fields; '#' starts a comment line:
//   move X Y, down X Y, up X Y, drag X Y   one mouse event at a window point (y downward)
//   click X Y                              move, press and release
//   tick [N]                               N timer ticks (1 when left out)
//   pause_ms MS                            every tick first waits MS milliseconds, so the
//                                          script's shell commands get time to end
//   alert N                                the next alert answers button N (1 to 3)
//   folder PATH                            the next folder choice answers PATH
//   folder_cancel                          the next folder choice is cancelled
//   logs FOLDER                            the log is written into FOLDER (absolute)
//   repeat N ... end                       the lines between, N times (not nested)
namespace installer
{

extern const char* const EVENTS_ENV_0;  // "TVX_INSTALLER_EVENTS"

struct EventScriptSettings
{
    std::string logs_folder;  // empty: the platform's
};

// Queues the script's events and answers in the back end. False with "line N: reason" when a line
// is wrong (nothing is queued then).
bool load_event_script(const std::string& text, platform::HeadlessBackend& backend,
                       EventScriptSettings& settings, std::string& err);

// When the environment names an event script, runs the installer on the headless back end from
// it, the process ending as the installer's window asks, and sets status (2 when the script cannot
// be read); false when no script is named. Events that run out while a window waits end the
// process as a window closed by the user would: logged, status 3.
bool run_event_script_if_asked(int& status);

}  // namespace installer
