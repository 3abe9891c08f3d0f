#pragma once

#include <string>

namespace sys
{

class PersistentKeyListImpl
{
public:
    explicit PersistentKeyListImpl(const std::string& rel_path) : _rel_path(rel_path) {}
    virtual ~PersistentKeyListImpl() = default;

    std::string _rel_path;
};

// Client handle for one node of the key store; made, used and dropped.
class PersistentKeyList
{
public:
    PersistentKeyList(const std::string& rel_path, bool flag);
    ~PersistentKeyList();
    PersistentKeyList(const PersistentKeyList&)            = delete;
    PersistentKeyList& operator=(const PersistentKeyList&) = delete;

    int get_key(const std::string& key, std::string& value);
    int set_key(const std::string& key, const std::string& value);

private:
    PersistentKeyListImpl* _impl_ptr = nullptr;
};

}  // namespace sys
