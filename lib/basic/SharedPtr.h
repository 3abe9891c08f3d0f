#pragma once

// Reference-counted owning pointer with a separate, plain (non-atomic) count: all holders of one
// object live on one thread. Distinct from the atomic zel::mem::SharedPtr; never mix them.
// A raw object is wrapped only once: two independent counts on one object delete it twice.

#include <cstdint>
#include <utility>

namespace basic
{

// g++ 12 cannot tell that a count freed by one holder is never the count of another live holder
// and warns on every inlined release; the counting rules below guarantee it.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif

template <typename T> class SharedPtr
{
    template <typename U> friend class SharedPtr;

public:
    SharedPtr() : _count_ptr(new int32_t(1)) {}
    // Takes ownership of obj_ptr. If the count cannot be allocated, the caller still owns it.
    explicit SharedPtr(T* obj_ptr) : _count_ptr(new int32_t(1)) { _obj_ptr = obj_ptr; }
    SharedPtr(const SharedPtr& other) noexcept
        : _obj_ptr(other._obj_ptr), _count_ptr(other._count_ptr)
    {
        ++*_count_ptr;
    }
    // Shares with a holder of a derived type (the object is deleted through T's destructor).
    template <typename U>
    SharedPtr(const SharedPtr<U>& other) noexcept
        : _obj_ptr(other._obj_ptr), _count_ptr(other._count_ptr)
    {
        ++*_count_ptr;
    }
    ~SharedPtr() { release(); }

    // Different objects: release this one, share the other. Same object (null included): no
    // change.
    SharedPtr&                       operator=(const SharedPtr& other) { return assign(other); }
    template <typename U> SharedPtr& operator=(const SharedPtr<U>& other) { return assign(other); }

    T*       get() const noexcept { return _obj_ptr; }
    T*       operator->() const noexcept { return _obj_ptr; }
    T&       operator*() const noexcept { return *_obj_ptr; }
    explicit operator bool() const noexcept { return _obj_ptr != nullptr; }
    long     get_count() const noexcept { return *_count_ptr; }

    void swap(SharedPtr& other) noexcept
    {
        std::swap(_obj_ptr, other._obj_ptr);
        std::swap(_count_ptr, other._count_ptr);
    }

    template <typename U> bool operator==(const SharedPtr<U>& other) const noexcept
    {
        return _obj_ptr == other._obj_ptr;
    }
    bool operator==(std::nullptr_t) const noexcept { return _obj_ptr == nullptr; }

private:
    template <typename U> SharedPtr& assign(const SharedPtr<U>& other)
    {
        if (other._obj_ptr != _obj_ptr)
        {
            // Holding the other side's count first keeps it alive even if releasing ours
            // destroys the holder it belongs to.
            int32_t* count_ptr = other._count_ptr;
            T*       obj_ptr   = other._obj_ptr;
            ++*count_ptr;
            release();
            _obj_ptr   = obj_ptr;
            _count_ptr = count_ptr;
        }
        return *this;
    }

    void release() noexcept
    {
        if (_count_ptr == nullptr) { return; }
        --*_count_ptr;
        if (*_count_ptr < 1)
        {
            // Deleting an incomplete type skips its destructor without a word.
            static_assert(sizeof(T) > 0, "SharedPtr destroyed where its type is incomplete");
            delete _obj_ptr;
            delete _count_ptr;
        }
        _obj_ptr   = nullptr;
        _count_ptr = nullptr;
    }

    T*       _obj_ptr   = nullptr;
    int32_t* _count_ptr = nullptr;  // never null while a holder lives
};

#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace basic
