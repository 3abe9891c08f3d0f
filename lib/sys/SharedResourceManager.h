#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace sys
{

// A process-wide table from text keys to pointers with a count of its holders, found under the
// maker's code and a tag taken from the clock when the manager is built. No lock.
class SharedResourceManager
{
public:
    struct PtrRefCount
    {
        void*   ptr       = nullptr;
        int32_t ref_count = 0;
    };

    using KeyPtrMap = std::map<std::string, void*>;

    static const uint32_t _company_fcc_id;  // 'Vntl'
    static uint32_t       _random_fcc_id;   // time in seconds when the manager was built

    SharedResourceManager();
    virtual ~SharedResourceManager();
    SharedResourceManager(const SharedResourceManager&)            = delete;
    SharedResourceManager& operator=(const SharedResourceManager&) = delete;

    static SharedResourceManager& use_instance();

    KeyPtrMap* use_key_ptr_map();

    // The pointer stored under key, or null; nothing is inserted.
    template <typename T> T* get(const std::string& key)
    {
        KeyPtrMap& m  = *use_key_ptr_map();
        const auto it = m.find(key);
        return (it == m.end()) ? nullptr : static_cast<T*>(it->second);
    }

    void  set_ptr_ref_count(const PtrRefCount& rec);
    void  get_ptr_ref_count(PtrRefCount& rec) const;
    void  set_ptr(void* ptr);
    void* get_ptr() const;
    void  set_ref_count(int count);
    int   get_ref_count() const;

private:
    KeyPtrMap* _map_ptr = nullptr;
};

}  // namespace sys
