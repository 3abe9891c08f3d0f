#pragma once

// The installer's run: the log, the main window and the window phases whose activation text is
// "true", in order; fatal errors of a phase are logged and shown in a stop alert. Answers the
// process status: 0, or 1 when installation commands failed or the window could not be made.
int run_installer();
