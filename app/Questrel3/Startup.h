#pragma once

#include <string>

// The process statuses of the installer, as its --help and the README tell them.
namespace installer
{
// Installed, every installation command done.
constexpr int STATUS_DONE = 0;
// Stopped by an error, or installation commands failed: the installation is not complete.
constexpr int STATUS_FAILED = 1;
// The event script of a headless run could not be read.
constexpr int STATUS_BAD_EVENTS = 2;
// Stopped by the user: the licence declined, the folder choice cancelled, the window closed.
constexpr int STATUS_CANCELLED = 3;
}  // namespace installer

// The installer's run: the log, the main window and the window phases whose activation text is
// "true", in order; fatal errors of a phase are logged and shown in a stop alert. Answers the
// process status above: STATUS_DONE, STATUS_FAILED after an error or failed installation
// commands, STATUS_CANCELLED when the user stopped it.
int run_installer();

// What the program already knows keeps the installer from starting (no display): said in place of
// the logged cause when the window cannot be made. Empty: the logged cause.
void set_start_problem(const std::string& why);
