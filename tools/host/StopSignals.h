#pragma once

#include <atomic>

namespace host
{

// Makes Ctrl-C (SIGINT), SIGTERM and a closed terminal (SIGHUP) stop a render between blocks
// rather than end the process, so its temporary files go with it. Answers the flag the handlers
// raise: 0, or the number of the signal that came.
const std::atomic<int>& catch_stop_signals();

}  // namespace host
