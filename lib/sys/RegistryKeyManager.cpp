/*
 * Keeps string settings in small binary files, one per folder below the user's Preferences folder.
 * A lookup and a store take the same path: the node path is checked, split and walked folder by
 * folder, creating what is missing, and then the node's whole map is read from disk. A store
 * changes one entry and writes the whole map to a temporary file, which is renamed over the old
 * one. An FSRef with an empty path stands for a folder that could not be had, and callers test for
 * it before joining names to it.
 */
#include "sys/RegistryKeyManager.h"

#include "basic/fnc.h"
#include "sys/MacFile.h"
#include "zel/sys/FileRefFactory.h"
#include "zel/zdbg/LogCall.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace sys
{

const char* const RegistryKeyManager::_registry_key_file_name_0 = "#keys_macho_intel";

namespace
{

// Compares against explicit ASCII ranges, so the locale has no influence. Bytes from 128 up are
// refused, and with them accented letters in UTF-8.
bool is_path_char(unsigned char c)
{
    return c == ' ' || c == '-' || c == '.' || c == '/' || c == '_' || (c >= '0' && c <= '9') ||
           (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A failed stat gives false, so the caller then goes on to read the key count and reports the
// error there.
bool is_empty_file(const std::string& path)
{
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool is_dir(const std::string& path)
{
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Adds the separator only where it is missing: "/a" and "/a/" both give "/a/x". An empty folder
// path would give "/x", a file at the root.
std::string join(const zel::sys::FSRef& folder_ref, const std::string& name)
{
    std::string path = folder_ref._path;
    if (path.empty() || path.back() != '/') { path += '/'; }
    return path + name;
}

// One length-prefixed string of the node file; false on the first failure.
bool read_string(MacFile& file, std::string& txt)
{
    // The length comes first as a raw 32-bit integer, as write_node_key_map stores it.
    int32_t len = 0;
    int     err = file.read(&len, sizeof(len));
    if (err != MacFile::Error_OK)
    {
        zel::zdbg::log_write(
            zel::zdbg::Debugger::Level_ERROR,
            "RegistryKeyManager::read_node_key_map key_file.read failed with err = %1%.", err);
        return false;
    }
    // The unsigned casts let one test catch negative lengths too: -1 becomes 4294967295 and is
    // refused, as is 100001, while 100000 passes. It comes before resize so that a damaged length
    // can't ask for gigabytes.
    if (uint32_t(len) > uint32_t(RegistryKeyManager::MAX_STRING_LEN)) { return false; }
    try
    {
        txt.resize(size_t(len));
    }
    catch (const std::bad_alloc&)
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                             "RegistryKeyManager::read_node_key_map key.resize bad_alloc catched");
        return false;
    }
    catch (...)
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                             "RegistryKeyManager::read_node_key_map key.resize exception catched");
        return false;
    }
    // An empty string has no bytes after its length, so there is nothing to read.
    if (len > 0)
    {
        err = file.read(txt.data(), len);
        if (err != MacFile::Error_OK)
        {
            zel::zdbg::log_write(
                zel::zdbg::Debugger::Level_ERROR,
                "RegistryKeyManager::read_node_key_map key_file.read failed with err = %1%.", err);
            return false;
        }
    }
    return true;
}

// Turns a failed write into an exception, so that write_node_key_map can clean up in a single
// catch block. what_ptr only names the piece in the message.
void write_or_throw(MacFile& file, const void* data_ptr, long len, const char* what_ptr)
{
    const int err = file.write(data_ptr, len);
    if (err != MacFile::Error_OK)
    {
        zel::zdbg::log_write(
            zel::zdbg::Debugger::Level_ERROR,
            "RegistryKeyManager::write_node_key_map key_file.write failed with err = %1%.", err);
        throw std::runtime_error(std::string("sys::RegistryKeyManager::write_node_key_map () : "
                                             "unexpected error while writing ") +
                                 what_ptr + ".");
    }
}

}  // namespace

RegistryKeyManager& RegistryKeyManager::use_instance()
{
    static RegistryKeyManager instance;
    return instance;
}

// Looks at characters alone: an empty path and ".." both pass here. The elements are judged by
// is_rel_path_inside, and get_key asks for both.
bool RegistryKeyManager::check_rel_path_name(const std::string& rel_path)
{
    for (const char c : rel_path)
    {
        if (!is_path_char(static_cast<unsigned char>(c))) { return false; }
    }
    return true;
}

// Uses the same split as get_parent_key_ref, so the elements checked are those later created. "/a"
// and "a//b" hold an empty element and are refused; "a/b/" passes, as split_path drops the last
// empty one. An empty path has no elements and passes: it names the Preferences folder itself.
bool RegistryKeyManager::is_rel_path_inside(const std::string& rel_path)
{
    std::vector<std::string> elt_list;
    split_path(elt_list, rel_path);
    for (const std::string& elt : elt_list)
    {
        if (elt.empty() || elt == "." || elt == "..") { return false; }
    }
    return true;
}

// Asked for anew on each walk, not cached. A missing folder throws instead of giving an empty ref,
// so get_key and set_key pass that exception on to their caller.
zel::sys::FSRef RegistryKeyManager::get_registry_path()
{
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                         "RegistryKeyManager::get_registry_path...");
    const zel::sys::FileRefSPtr pref_sptr = zel::sys::FileRefFactory::get_user_preferences();
    if (!pref_sptr || !pref_sptr->is_directory())
    {
        throw std::runtime_error(
            "sys::RegistryKeyManager::get_registry_path () : Cannot find preferences path.");
    }
    return pref_sptr->get_fs_ref();
}

// Appends to what elt_list already holds. "a/b/" is cut into "a", "b" and "", and the last is then
// dropped. Just one is dropped, so "a//" keeps an empty element for is_rel_path_inside to refuse.
void RegistryKeyManager::split_path(std::vector<std::string>& elt_list, const std::string& rel_path)
{
    const size_t first = elt_list.size();
    size_t       start = 0;
    while (true)
    {
        const size_t pos = rel_path.find('/', start);
        if (pos == std::string::npos)
        {
            elt_list.push_back(rel_path.substr(start));
            break;
        }
        elt_list.push_back(rel_path.substr(start, pos - start));
        start = pos + 1;
    }
    if (elt_list.size() > first && elt_list.back().empty()) { elt_list.pop_back(); }
}

// Walks down from the Preferences folder and creates each missing folder, so even a lookup through
// get_key leaves the folders behind.
zel::sys::FSRef RegistryKeyManager::get_parent_key_ref(const std::string& rel_path)
{
    std::vector<std::string> elt_list;
    split_path(elt_list, rel_path);
    zel::sys::FSRef ref = get_registry_path();
    for (const std::string& elt : elt_list)
    {
        ref = create_directory(ref, elt);
        // Going on after a failure would join the next name to an empty path and create a folder
        // at the root.
        if (ref._path.empty()) { break; }
    }
    return ref;
}

zel::sys::FSRef RegistryKeyManager::create_directory(zel::sys::FSRef    parent_ref,
                                                     const std::string& name)
{
    // The name must be one plain path element. It is tested again here because this method is
    // public and can be called without is_rel_path_inside.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    {
        zel::zdbg::log_write(
            zel::zdbg::Debugger::Level_PANIC,
            "RegistryKeyManager::create_directory : The directory %1% was not created due to "
            "error %2%",
            name.c_str(), -37);
        return zel::sys::FSRef{};
    }
    const std::string path = join(parent_ref, name);
    // mkdir is tried without looking first, so there is no gap in which another process could
    // create the folder unnoticed. EEXIST then counts as success, provided that a folder is what
    // exists.
    if (::mkdir(path.c_str(), 0777) != 0)
    {
        // Saved at once, as the stat and log calls below may change errno.
        const int err = errno;
        if (err != EEXIST)
        {
            zel::zdbg::log_write(
                zel::zdbg::Debugger::Level_PANIC,
                "RegistryKeyManager::create_directory : The directory %1% was not created due "
                "to error %2%",
                name.c_str(), -err);
            return zel::sys::FSRef{};
        }
        if (!is_dir(path))
        {
            // Someone's file: never deleted to make room.
            zel::zdbg::log_write(
                zel::zdbg::Debugger::Level_ERROR,
                "RegistryKeyManager::create_directory : %1% is a file, keeping it.", name.c_str());
            return zel::sys::FSRef{};
        }
    }
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                         "RegistryKeyManager::create_directory : Created directory %1%",
                         name.c_str());
    return zel::sys::FSRef{path};
}

// Adds the file's pairs to key_map and reports problems only in the log. If the file can't be
// opened or its count can't be read, key_map is left as it was; pairs read before a damaged one
// stay in it.
void RegistryKeyManager::read_node_key_map(const zel::sys::FSRef& node_ref, KeyMap& key_map)
{
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                         "RegistryKeyManager::read_node_key_map...");
    bool damaged_flag = false;
    {
        // The inner block ends the life of the MacFile before the file may be unlinked below.
        MacFile   file(node_ref, _registry_key_file_name_0);
        const int err = file.open(MacFile::OpenMode_READ);
        if (err != MacFile::Error_OK)
        {
            zel::zdbg::log_write(
                zel::zdbg::Debugger::Level_ERROR,
                "RegistryKeyManager::read_node_key_map MacFile::open failed with error %1%.", err);
        }
        else if (is_empty_file(join(node_ref, _registry_key_file_name_0)))
        {
            // A node nothing was written to yet (first run): no keys, and nothing wrong.
            file.close();
        }
        else
        {
            int32_t   nbr_key  = 0;
            const int read_err = file.read(&nbr_key, sizeof(nbr_key));
            if (read_err != MacFile::Error_OK)
            {
                zel::zdbg::log_write(
                    zel::zdbg::Debugger::Level_ERROR,
                    "RegistryKeyManager::read_node_key_map can't read nbr_key, err = %1%.",
                    read_err);
            }
            // A count of zero or less runs no round at all. A count higher than the pairs that can
            // be read ends at the first string read_string refuses, which marks the file as
            // damaged.
            for (int32_t i = 0; read_err == MacFile::Error_OK && i < nbr_key && !damaged_flag; ++i)
            {
                std::string key;
                std::string value;
                // The || skips the value when the key failed, since the file position then no
                // longer marks the start of a string.
                damaged_flag = !read_string(file, key) || !read_string(file, value);
                // If a key occurs twice, the later value wins.
                if (!damaged_flag) { key_map[key] = value; }
            }
            file.close();
        }
    }
    // The damaged file is removed so that later reads don't stumble over it again; the next
    // set_key creates a new one.
    if (damaged_flag)
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                             "RegistryKeyManager::read_node_key_map deleting file...");
        const std::string path = join(node_ref, _registry_key_file_name_0);
        if (::unlink(path.c_str()) != 0)
        {
            zel::zdbg::log_write(
                zel::zdbg::Debugger::Level_ERROR,
                "RegistryKeyManager::read_node_key_map FSDeleteObject failed with err = %1%.",
                -errno);
        }
    }
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                         "RegistryKeyManager::read_node_key_map end.");
}

// Writes the pair count, then each key and value with its length in front: a map holding just "a"
// = "xy" takes 4 + 4 + 1 + 4 + 2 = 15 bytes. Trouble opening or renaming gives -1, a failed write
// or close throws; either way the temporary file is removed and the old node file stays.
int RegistryKeyManager::write_node_key_map(const zel::sys::FSRef& node_ref, const KeyMap& key_map)
{
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                         "RegistryKeyManager::write_node_key_map...");
    // The new image goes to a fresh file that replaces the old one only once complete.
    std::string tmp_path = join(node_ref, std::string(_registry_key_file_name_0) + ".XXXXXX");
    // mkostemp replaces the six X in place, so tmp_path must be writable, and creates a file under
    // a name not yet taken. It lies in the node folder itself because rename can't cross file
    // systems.
    const int   fd       = ::mkostemp(tmp_path.data(), O_CLOEXEC);
    if (fd < 0)
    {
        zel::zdbg::log_write(
            zel::zdbg::Debugger::Level_ERROR,
            "RegistryKeyManager::write_node_key_map MacFile::open failed with error %1%.", -errno);
        return -1;
    }
    ::close(fd);
    try
    {
        // The descriptor served only to claim the name; MacFile opens the file again by its path.
        MacFile   file(zel::sys::FSRef{tmp_path});
        const int err = file.open(MacFile::OpenMode_WRITE);
        if (err != MacFile::Error_OK)
        {
            zel::zdbg::log_write(
                zel::zdbg::Debugger::Level_ERROR,
                "RegistryKeyManager::write_node_key_map MacFile::open failed with error %1%.", err);
            ::unlink(tmp_path.c_str());
            return -1;
        }
        const int32_t nbr_key   = int32_t(key_map.size());
        const int     count_err = file.write(&nbr_key, sizeof(nbr_key));
        if (count_err != MacFile::Error_OK)
        {
            zel::zdbg::log_write(
                zel::zdbg::Debugger::Level_ERROR,
                "RegistryKeyManager::write_node_key_map can't write nbr_key, err = %1%.",
                count_err);
            throw std::runtime_error("sys::RegistryKeyManager::write_node_key_map () : unexpected "
                                     "error while writing nbr_key.");
        }
        for (const auto& [key, value] : key_map)
        {
            // Key first, then value: read_node_key_map relies on this order.
            for (const std::string* txt_ptr : {&key, &value})
            {
                const int32_t len = int32_t(txt_ptr->size());
                write_or_throw(file, &len, sizeof(len), "key_size");
                write_or_throw(file, txt_ptr->data(), len, "key");
            }
        }
        // A failed close counts as a failed write, so the rename below is reached only when close
        // reported no error.
        if (file.close() != MacFile::Error_OK)
        {
            throw std::runtime_error("sys::RegistryKeyManager::write_node_key_map () : unexpected "
                                     "error while writing key.");
        }
    }
    catch (...)
    {
        ::unlink(tmp_path.c_str());
        // set_key doesn't catch this, so it reaches the client.
        throw;
    }
    const std::string path = join(node_ref, _registry_key_file_name_0);
    // POSIX rename replaces an existing target in one step, so at no moment is the node without
    // its file.
    if (::rename(tmp_path.c_str(), path.c_str()) != 0)
    {
        zel::zdbg::log_write(
            zel::zdbg::Debugger::Level_ERROR,
            "RegistryKeyManager::write_node_key_map MacFile::open failed with error %1%.", -errno);
        ::unlink(tmp_path.c_str());
        return -1;
    }
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                         "RegistryKeyManager::write_node_key_map end.");
    return 0;
}

// On -1 value keeps what the caller put in it, so it can be preset with a default.
int RegistryKeyManager::get_key(const std::string& rel_path, const std::string& key,
                                std::string& value)
{
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                         "RegistryKeyManager::get_key %1% : %2% enter.", rel_path.c_str(),
                         key.c_str());
    if (!check_rel_path_name(rel_path) || !is_rel_path_inside(rel_path))
    {
        throw std::runtime_error("sys::RegistryKeyManager::get_key () : rel_path is invalid.");
    }
    const zel::sys::FSRef node_ref = get_parent_key_ref(rel_path);
    KeyMap                key_map;
    // Without a node folder the map stays empty and the lookup below reports the key as not found.
    if (!node_ref._path.empty()) { read_node_key_map(node_ref, key_map); }
    // set_key lower-cases as well, so "Size" and "size" name the same entry. The node path is not
    // changed this way.
    const auto it = key_map.find(basic::to_lcase(key));
    if (it == key_map.end())
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_WARNING,
                             "RegistryKeyManager::get_key key name not found [%1% | %2% | %3%].",
                             rel_path.c_str(), key.c_str(), value.c_str());
        return -1;
    }
    value = it->second;
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                         "RegistryKeyManager::get_key key name found = '%1%'.", value.c_str());
    return 0;
}

// The whole map is read first because the file is rewritten as a whole; the node's other keys
// survive only through this. Two overlapping calls on one node would each write their own copy,
// and the later rename would undo the other's change.
int RegistryKeyManager::set_key(const std::string& rel_path, const std::string& key,
                                const std::string& value)
{
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                         "RegistryKeyManager::set_key %1% : %2% = %3% enter.", rel_path.c_str(),
                         key.c_str(), value.c_str());
    // Must come before get_parent_key_ref, which would already create folders. A bad path gives -1
    // here, where get_key throws.
    if (!is_rel_path_inside(rel_path))
    {
        zel::zdbg::log_write(
            zel::zdbg::Debugger::Level_ERROR,
            "RegistryKeyManager::set_key %1% : path leaves the preferences folder.",
            rel_path.c_str());
        return -1;
    }
    const zel::sys::FSRef node_ref = get_parent_key_ref(rel_path);
    if (node_ref._path.empty()) { return -1; }
    KeyMap key_map;
    read_node_key_map(node_ref, key_map);
    key_map[basic::to_lcase(key)] = value;
    if (write_node_key_map(node_ref, key_map) != 0) { return -1; }
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO, "RegistryKeyManager::set_key OK.");
    return 0;
}

}  // namespace sys
