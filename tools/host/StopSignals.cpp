/*
 * Installs one handler for three signals; it only stores the signal's number in an atomic that the
 * caller polls, a later signal replacing an earlier one.
 */
#include "StopSignals.h"

#include <signal.h>

namespace host
{

namespace
{

std::atomic<int> stop_signal{0};
// A signal handler may touch an atomic only if it is lock-free.
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void on_stop_signal(int sig) { stop_signal.store(sig, std::memory_order_relaxed); }

}  // namespace

const std::atomic<int>& catch_stop_signals()
{
    struct sigaction sa
    {
    };
    // sa_flags stays 0, without SA_RESTART, so a signal can end a blocked read() with EINTR.
    sa.sa_handler = &on_stop_signal;
    ::sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) { ::sigaction(sig, &sa, nullptr); }
    return stop_signal;
}

}  // namespace host
