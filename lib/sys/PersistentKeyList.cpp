/*
 * Forwards each lookup and store to the one RegistryKeyManager with the node path kept since
 * construction; results and exceptions come back unchanged, and making a handle touches nothing on
 * disk.
 */
#include "sys/PersistentKeyList.h"

#include "sys/RegistryKeyManager.h"

namespace sys
{

PersistentKeyList::PersistentKeyList(const std::string& rel_path, bool flag)
    : _impl_ptr(new PersistentKeyListImpl(rel_path))
{
    (void)flag;
}

PersistentKeyList::~PersistentKeyList() { delete _impl_ptr; }

int PersistentKeyList::get_key(const std::string& key, std::string& value)
{
    return RegistryKeyManager::use_instance().get_key(_impl_ptr->_rel_path, key, value);
}

int PersistentKeyList::set_key(const std::string& key, const std::string& value)
{
    return RegistryKeyManager::use_instance().set_key(_impl_ptr->_rel_path, key, value);
}

}  // namespace sys
