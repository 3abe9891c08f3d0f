#pragma once

// Used by the key and list classes only.

#include <vector>

namespace basic
{

// Clones of every element, all made before the caller changes anything: on a failing clone the
// clones made so far are deleted and the exception passes on.
template <typename T> std::vector<T*> conf_key_clone_all(const std::vector<T*>& src_arr)
{
    std::vector<T*> dst_arr;
    dst_arr.reserve(src_arr.size());
    try
    {
        for (const T* src_ptr : src_arr) { dst_arr.push_back(src_ptr->clone()); }
    }
    catch (...)
    {
        for (T* ptr : dst_arr) { delete ptr; }
        throw;
    }
    return dst_arr;
}

}  // namespace basic
