/*
 * Wraps a default pthread mutex and turns failures of creation, locking and unlocking into
 * exceptions.
 */
#include "zel/sys/Mutex.h"

#include <stdexcept>

namespace zel::sys
{

Mutex::Mutex()
{
    if (pthread_mutex_init(&_mutex, nullptr) != 0)
    {
        throw std::runtime_error("zel::sys::Mutex::Mutex(): Cannot create mutex.");
    }
}

// A pthread mutex cannot be copied, so the new object gets its own and ignores the source's state.
Mutex::Mutex(const Mutex& /*other*/)
{
    if (pthread_mutex_init(&_mutex, nullptr) != 0)
    {
        throw std::runtime_error("zel::sys::Mutex::Mutex(const Mutex &): Cannot create mutex.");
    }
}

// Keeps this object's mutex, which may be held at that moment.
Mutex& Mutex::operator=(const Mutex& /*other*/) noexcept { return *this; }

Mutex::~Mutex() { pthread_mutex_destroy(&_mutex); }

void Mutex::lock() const
{
    if (pthread_mutex_lock(&_mutex) != 0)
    {
        throw std::runtime_error("zel::sys::Mutex::lock(): Cannot lock mutex.");
    }
}

void Mutex::unlock() const
{
    if (pthread_mutex_unlock(&_mutex) != 0)
    {
        throw std::runtime_error("zel::sys::Mutex::unlock(): Cannot unlock mutex.");
    }
}

// False covers every failure, not just a mutex held elsewhere.
bool Mutex::try_lock() const noexcept { return pthread_mutex_trylock(&_mutex) == 0; }

}  // namespace zel::sys
