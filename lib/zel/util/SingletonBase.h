#pragma once

#include "zel/sys/CritSec.h"
#include "zel/sys/Mutex.h"

#include <atomic>

namespace zel::util
{

// Base of classes that exist once per process. The instance is created on the first
// use_instance() (once, even under a race) and deleted at unload. [any]
template <class T> class SingletonBase
{
public:
    virtual ~SingletonBase() = default;

    static T& use_instance();

protected:
    SingletonBase() = default;

private:
    // Deletes the instance at unload; a use after that creates a new one, never deleted.
    struct Holder
    {
        ~Holder()
        {
            T* ptr = _ptr;
            _init_flag.store(false, std::memory_order_release);
            _ptr = nullptr;
            delete ptr;
        }
        T*                _ptr = nullptr;
        std::atomic<bool> _init_flag{false};
    };

    static Holder& use_holder()
    {
        static Holder holder;
        return holder;
    }
};

template <class T> T& SingletonBase<T>::use_instance()
{
    Holder& h = use_holder();
    if (h._init_flag.load(std::memory_order_acquire)) { return *h._ptr; }
    static sys::Mutex mutex_new;
    sys::CritSec      lock(mutex_new, true);
    if (!h._init_flag.load(std::memory_order_acquire))
    {
        h._ptr = new T;  // a throwing constructor leaves the flag clear: the next call retries
        h._init_flag.store(true, std::memory_order_release);
    }
    return *h._ptr;
}

}  // namespace zel::util
