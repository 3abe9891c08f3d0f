/*
 * Defines four pthread lock functions in the test program itself, each of which may bump a
 * thread-local counter and then forwards to the next definition the dynamic linker finds. A
 * LockCount switches counting on for its thread by raising a depth, and it remembers the counter's
 * value at that moment, so its result is a difference and nested counters work. Under
 * ThreadSanitizer the four functions are left out, so the counter stays at 0 and is_available()
 * tells tests not to rely on it.
 */
#include "support/LockCount.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TVX_LOCK_COUNT_OFF 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define TVX_LOCK_COUNT_OFF 1
#endif

#ifndef TVX_LOCK_COUNT_OFF
#include <dlfcn.h>
#include <pthread.h>
#endif

namespace
{

// Never reset: resetting it would spoil the start value of an outer LockCount that still lives.
thread_local std::size_t tls_count = 0;
thread_local int         tls_depth = 0;

}  // namespace

namespace tvx::test
{

// The depth belongs to the thread, so a LockCount must be destroyed on the thread that made it.
LockCount::LockCount() noexcept : _start(tls_count) { ++tls_depth; }
LockCount::~LockCount() noexcept { --tls_depth; }
std::size_t LockCount::get_count() const noexcept { return tls_count - _start; }

#ifdef TVX_LOCK_COUNT_OFF
bool LockCount::is_available() noexcept { return false; }
#else
bool LockCount::is_available() noexcept { return true; }
#endif

}  // namespace tvx::test

#ifndef TVX_LOCK_COUNT_OFF

// The C library's own functions, looked up before main (and at the first call that comes even
// earlier), so that no lookup runs inside a counted call.
namespace
{

using MutexFnc  = int (*)(pthread_mutex_t*);
using RwLockFnc = int (*)(pthread_rwlock_t*);

MutexFnc  real_mutex_lock    = nullptr;
MutexFnc  real_mutex_trylock = nullptr;
RwLockFnc real_rwlock_rdlock = nullptr;
RwLockFnc real_rwlock_wrlock = nullptr;

template <typename F> F next_fnc(F& slot, const char* name_0)
{
    if (slot == nullptr) { slot = reinterpret_cast<F>(::dlsym(RTLD_NEXT, name_0)); }
    return slot;
}

// Priorities up to 100 are reserved for the implementation, so 101 is the earliest a program may
// use.
__attribute__((constructor(101))) void find_real_fncs()
{
    next_fnc(real_mutex_lock, "pthread_mutex_lock");
    next_fnc(real_mutex_trylock, "pthread_mutex_trylock");
    next_fnc(real_rwlock_rdlock, "pthread_rwlock_rdlock");
    next_fnc(real_rwlock_wrlock, "pthread_rwlock_wrlock");
}

void count() noexcept
{
    // Runs before the forwarded call, so a trylock that finds the mutex busy counts too.
    if (tls_depth > 0) { ++tls_count; }
}

}  // namespace

extern "C"
{

    int pthread_mutex_lock(pthread_mutex_t* m)
    {
        count();
        return next_fnc(real_mutex_lock, "pthread_mutex_lock")(m);
    }

    int pthread_mutex_trylock(pthread_mutex_t* m)
    {
        count();
        return next_fnc(real_mutex_trylock, "pthread_mutex_trylock")(m);
    }

    int pthread_rwlock_rdlock(pthread_rwlock_t* l)
    {
        count();
        return next_fnc(real_rwlock_rdlock, "pthread_rwlock_rdlock")(l);
    }

    int pthread_rwlock_wrlock(pthread_rwlock_t* l)
    {
        count();
        return next_fnc(real_rwlock_wrlock, "pthread_rwlock_wrlock")(l);
    }

}  // extern "C"

#endif
