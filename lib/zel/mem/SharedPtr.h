#pragma once

#include "zel/conc/AioAdd.h"
#include "zel/conc/AtomicIntOp.h"
#include "zel/sys/Interlocked.h"

#include <cstdint>

namespace zel::mem
{

// Reference-counted pointer with a separately allocated count changed only atomically, so
// holders on different threads may share the object. One SharedPtr object itself belongs to one
// thread at a time. T has a virtual destructor.
template <class T> class SharedPtr
{
public:
    SharedPtr() noexcept = default;
    explicit SharedPtr(T* obj_ptr) : _obj_ptr(obj_ptr)
    {
        if (_obj_ptr != nullptr)
        {
            try
            {
                _count_ptr = new int32_t(0);
            }
            catch (...)
            {
                delete _obj_ptr;
                throw;
            }
            sys::Interlocked::exchange_int32(*_count_ptr, 1);
        }
    }
    SharedPtr(const SharedPtr& other) noexcept
        : _obj_ptr(other._obj_ptr), _count_ptr(other._count_ptr)
    {
        add_ref();
    }
    SharedPtr& operator=(const SharedPtr& other) noexcept
    {
        if (other._count_ptr != _count_ptr)
        {
            SharedPtr keep(other);
            destroy_complete();
            _obj_ptr   = keep._obj_ptr;
            _count_ptr = keep._count_ptr;
            add_ref();
        }
        return *this;
    }
    virtual ~SharedPtr() { destroy_complete(); }

    T*       get() const noexcept { return _obj_ptr; }
    T*       operator->() const noexcept { return _obj_ptr; }
    T&       operator*() const noexcept { return *_obj_ptr; }
    bool     is_null() const noexcept { return _obj_ptr == nullptr; }
    explicit operator bool() const noexcept { return _obj_ptr != nullptr; }
    int32_t  get_count() const noexcept
    {
        return (_count_ptr != nullptr) ? __atomic_load_n(_count_ptr, __ATOMIC_SEQ_CST) : 0;
    }

    // Releases this holder's reference; the last holder deletes the object and the count.
    void destroy_complete() noexcept
    {
        if (_obj_ptr == nullptr) { return; }
        if (conc::AtomicIntOp::exec(*_count_ptr, conc::AioAdd<int32_t>(-1)) != 0) { return; }
        // Deleting an incomplete type skips its destructor without a word.
        static_assert(sizeof(T) > 0, "SharedPtr destroyed where its type is incomplete");
        delete _obj_ptr;
        _obj_ptr = nullptr;
        delete _count_ptr;
        _count_ptr = nullptr;
    }

private:
    void add_ref() noexcept
    {
        if (_count_ptr != nullptr)
        {
            conc::AtomicIntOp::exec(*_count_ptr, conc::AioAdd<int32_t>(1));
        }
    }

    T*       _obj_ptr   = nullptr;
    int32_t* _count_ptr = nullptr;
};

}  // namespace zel::mem
