#pragma once

#include <pthread.h>

namespace zel::sys
{

// Normal (non-recursive) mutex: a thread that holds it must not lock it again. Copying makes a
// new, unlocked mutex. Failures throw std::runtime_error.
class Mutex
{
public:
    Mutex();
    Mutex(const Mutex& other);
    Mutex& operator=(const Mutex& other) noexcept;
    ~Mutex();

    void lock() const;
    void unlock() const;
    bool try_lock() const noexcept;  // true when the mutex is now held; never waits

private:
    mutable pthread_mutex_t _mutex;
};

}  // namespace zel::sys
