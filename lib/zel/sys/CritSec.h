/*
 * Holds a mutex for a scope, with a flag that makes repeated enter or leave calls harmless and
 * lets the destructor unlock just what is held.
 */
#pragma once

#include "zel/sys/Mutex.h"

namespace zel::sys
{

// Scoped lock. Belongs to one thread (a local variable).
class CritSec
{
public:
    CritSec(const Mutex& mutex, bool enter_flag) : _mutex(mutex)
    {
        if (enter_flag) { enter(); }
    }
    virtual ~CritSec() { leave(); }
    CritSec(const CritSec&)            = delete;
    CritSec& operator=(const CritSec&) = delete;

    void enter()
    {
        if (!_locked_flag)
        {
            _mutex.lock();
            // Set after lock returns, so a throwing lock leaves nothing to unlock.
            _locked_flag = true;
        }
    }
    void leave()
    {
        if (_locked_flag)
        {
            _locked_flag = false;
            _mutex.unlock();
        }
    }

private:
    const Mutex& _mutex;
    bool         _locked_flag = false;
};

}  // namespace zel::sys
