#include "zel/sys/Mutex.h"
#include "zel/sys/CritSec.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

using zel::sys::CritSec;
using zel::sys::Mutex;

// Whether another thread could take the mutex right now.
bool is_free(const Mutex& m)
{
    bool        free_flag = false;
    std::thread t(
        [&]
        {
            free_flag = m.try_lock();
            if (free_flag) { m.unlock(); }
        });
    t.join();
    return free_flag;
}

TEST(CritSec, LocksForItsLifetime)
{
    Mutex m;
    {
        CritSec lock(m, true);
        EXPECT_FALSE(is_free(m));
    }
    EXPECT_TRUE(is_free(m));
}

TEST(CritSec, ConstructedWithFalseDoesNotLockAndEnterLocksOnce)
{
    Mutex   m;
    CritSec lock(m, false);
    EXPECT_TRUE(is_free(m));
    lock.leave();  // nothing held: nothing happens
    EXPECT_TRUE(is_free(m));
    lock.enter();
    lock.enter();  // a non-recursive mutex would deadlock if this locked again
    EXPECT_FALSE(is_free(m));
    lock.leave();
    EXPECT_TRUE(is_free(m));
}

TEST(Mutex, CopyOfALockedMutexIsUnlockedAndIndependent)
{
    Mutex m;
    m.lock();
    Mutex copy(m);
    EXPECT_TRUE(is_free(copy));
    EXPECT_FALSE(is_free(m));
    Mutex other;
    other = m;  // assignment changes nothing
    EXPECT_TRUE(is_free(other));
    m.unlock();
}

}  // namespace
