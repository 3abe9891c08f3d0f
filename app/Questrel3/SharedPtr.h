#pragma once

#include <cstdio>
#include <cstdlib>

namespace zel::mem
{

// Stops the process on a broken invariant of the installer's shared pointer, naming the
// condition on the standard error stream.
[[noreturn]] inline void shared_ptr_fail(int line, const char* cond_0) noexcept
{
    std::fprintf(stderr, "app/Questrel3/SharedPtr.h:%d: assertion failed: %s\n", line, cond_0);
    std::abort();
}

// The installer's owning pointer: a separately allocated plain (not atomic) count shared by every
// copy; the last copy deletes the object. Main thread only.
template <class T> class SharedPtr
{
public:
    SharedPtr() noexcept = default;
    explicit SharedPtr(T* obj_ptr) : _obj_ptr(obj_ptr)
    {
        if (_obj_ptr == nullptr) { return; }
        try
        {
            _count_ptr = new int(1);
        }
        catch (...)
        {
            delete _obj_ptr;
            throw;
        }
    }
    SharedPtr(const SharedPtr& other) noexcept
    {
        if (!other.is_valid()) { shared_ptr_fail(__LINE__, "other.is_valid ()"); }
        _obj_ptr   = other._obj_ptr;
        _count_ptr = other._count_ptr;
        if (_count_ptr != nullptr) { ++*_count_ptr; }
        if (!is_consistent(other)) { shared_ptr_fail(__LINE__, "is_consistent (other)"); }
    }
    // The same object changes nothing.
    SharedPtr& operator=(const SharedPtr& other) noexcept
    {
        if (!other.is_valid()) { shared_ptr_fail(__LINE__, "other.is_valid ()"); }
        if (other._obj_ptr != _obj_ptr)
        {
            int* count_ptr = other._count_ptr;
            if (count_ptr != nullptr) { ++*count_ptr; }
            T* obj_ptr = other._obj_ptr;
            destroy_complete();
            _obj_ptr   = obj_ptr;
            _count_ptr = count_ptr;
        }
        if (!is_consistent(other)) { shared_ptr_fail(__LINE__, "is_consistent (other)"); }
        return *this;
    }
    virtual ~SharedPtr() { destroy_complete(); }

    // Releases this holder's reference; the last one deletes the object and the count.
    void destroy_complete() noexcept
    {
        if (!is_valid()) { shared_ptr_fail(__LINE__, "is_valid ()"); }
        if (_obj_ptr == nullptr) { return; }
        --*_count_ptr;
        if (*_count_ptr < 1)
        {
            static_assert(sizeof(T) > 0, "SharedPtr destroyed where its type is incomplete");
            delete _obj_ptr;
            delete _count_ptr;
        }
        _obj_ptr   = nullptr;
        _count_ptr = nullptr;
    }

    // Both pointers set, or both null.
    bool is_valid() const noexcept { return (_obj_ptr == nullptr) == (_count_ptr == nullptr); }
    // True when other is valid and shares both pointers with this one, or neither.
    bool is_consistent(const SharedPtr& other) const noexcept { return is_consistent_at(&other); }
    bool is_consistent_at(const SharedPtr* other_ptr) const noexcept
    {
        if (other_ptr == nullptr) { shared_ptr_fail(__LINE__, "&other != 0"); }
        if (!other_ptr->is_valid()) { return false; }
        return (_obj_ptr == other_ptr->_obj_ptr) == (_count_ptr == other_ptr->_count_ptr);
    }

    T*   get() const noexcept { return _obj_ptr; }
    T*   operator->() const noexcept { return _obj_ptr; }
    T&   operator*() const noexcept { return *_obj_ptr; }
    bool is_null() const noexcept { return _obj_ptr == nullptr; }
    int  get_count() const noexcept { return (_count_ptr != nullptr) ? *_count_ptr : 0; }

    // Tests break the invariant to see the checks stop the process.
    void break_for_test() noexcept { _count_ptr = nullptr; }

private:
    T*   _obj_ptr   = nullptr;
    int* _count_ptr = nullptr;
};

}  // namespace zel::mem
