/*
 * Works out where the plug-in bundle lies from the path of its shared object, and holds the
 * bundle's path and folder for the rest of the program. The two finders only compute and store
 * nothing here; the caller passes their results to the setters, which must run before the getters.
 */
#include "sys/VarMac.h"

#include "zel/sys/FileRefFactory.h"

#include <dlfcn.h>

#include <cstdlib>
#include <stdexcept>

namespace sys
{

VarMac& VarMac::use_instance()
{
    static VarMac instance;
    return instance;
}

bool VarMac::find_bundle_of_module(std::string& bundle_path, std::string& bundle_dir,
                                   const std::string& so_path)
{
    // Up from the file: platform folder, "Contents", bundle.
    std::string path = so_path;
    // "/a/Foo/Contents/plat/Foo.so" loses one component per turn and ends as "/a/Foo", with "/a"
    // as its folder. Before the third cut the last component must be exactly "Contents". On any
    // failure the output strings stay untouched.
    for (int level = 0; level < 3; ++level)
    {
        const size_t pos = path.rfind('/');
        if (pos == std::string::npos || pos == 0) { return false; }
        if (level == 2 && path.compare(pos + 1, std::string::npos, "Contents") != 0)
        {
            return false;
        }
        path.erase(pos);
    }
    const size_t pos = path.rfind('/');
    if (pos == std::string::npos || pos + 1 == path.size()) { return false; }
    bundle_path = path;
    // A bundle directly under the root has "/" as its folder, where the plain cut would give an
    // empty string.
    bundle_dir  = (pos == 0) ? std::string("/") : path.substr(0, pos);
    return true;
}

bool VarMac::find_bundle_of_address(std::string& bundle_path, std::string& bundle_dir,
                                    const void* addr_ptr)
{
    Dl_info info{};
    // dladdr returns 0 on failure, unlike most system calls: the address then lies in no loaded
    // object.
    if (::dladdr(addr_ptr, &info) == 0 || info.dli_fname == nullptr) { return false; }
    std::string so_path;
    if (zel::sys::FileRefFactory::resolve_path(so_path, info.dli_fname) != 0) { return false; }
    return find_bundle_of_module(bundle_path, bundle_dir, so_path);
}

void VarMac::set_plugin_path(const std::string& path)
{
    _plugin_path   = path;
    // The flag, not the text, marks the path as set, so an empty path counts as set too.
    _path_set_flag = true;
}

void VarMac::set_plugin_dir(const std::string& dir)
{
    _plugin_dir   = dir;
    _dir_set_flag = true;
}

std::string VarMac::get_plugin_path() const
{
    if (!_path_set_flag)
    {
        throw std::runtime_error("VarMac::get_plugin_path : plugin path request before filled");
    }
    return _plugin_path;
}

std::string VarMac::get_plugin_dir() const
{
    if (!_dir_set_flag)
    {
        throw std::runtime_error("VarMac::get_plugin_dir : plugin dir request before filled");
    }
    return _plugin_dir;
}

}  // namespace sys
