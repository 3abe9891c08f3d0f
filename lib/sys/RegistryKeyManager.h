#pragma once

#include "zel/sys/FSRef.h"

#include <map>
#include <string>
#include <vector>

namespace sys
{

// String values under string keys, one node file per node folder under the user's Preferences
// folder. Nothing is kept in memory between calls. No lock: one call at a time per node.
class RegistryKeyManager
{
public:
    using KeyMap = std::map<std::string, std::string>;

    static const char* const _registry_key_file_name_0;  // "#keys_macho_intel"
    static constexpr long    MAX_STRING_LEN = 100000;

    RegistryKeyManager()                                     = default;
    virtual ~RegistryKeyManager()                            = default;
    RegistryKeyManager(const RegistryKeyManager&)            = delete;
    RegistryKeyManager& operator=(const RegistryKeyManager&) = delete;

    static RegistryKeyManager& use_instance();

    // 0 when found (value replaced), -1 when not found or the node folder is not to be had.
    // Throws std::runtime_error for an invalid path or a missing Preferences folder.
    int get_key(const std::string& rel_path, const std::string& key, std::string& value);
    // 0 when stored; -1 when the path leaves the Preferences folder, the node folder is not to be
    // had or the node file cannot be written. Throws std::runtime_error for a missing
    // Preferences folder or a write error; the old node file then stays as it was.
    int set_key(const std::string& rel_path, const std::string& key, const std::string& value);

    static bool check_rel_path_name(const std::string& rel_path);
    // Node paths name folders below Preferences: no empty, "." or ".." element (one trailing
    // '/' allowed), so no path leaves it.
    static bool is_rel_path_inside(const std::string& rel_path);

    zel::sys::FSRef get_registry_path();
    static void     split_path(std::vector<std::string>& elt_list, const std::string& rel_path);
    // Empty when a folder of the path could not be created.
    zel::sys::FSRef get_parent_key_ref(const std::string& rel_path);
    zel::sys::FSRef create_directory(zel::sys::FSRef parent_ref, const std::string& name);
    void            read_node_key_map(const zel::sys::FSRef& node_ref, KeyMap& key_map);
    int             write_node_key_map(const zel::sys::FSRef& node_ref, const KeyMap& key_map);
};

}  // namespace sys
