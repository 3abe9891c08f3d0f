/*
 * Translates names and paths between colon-separated or length-prefixed forms and POSIX strings,
 * and wraps dlopen, path resolution and mkdir. The functions keep no state between calls, so they
 * can be called in any order. The status-returning ones report failure as a negative code, while
 * create_directory returns a bool for an existing name and throws for other errors. It relies on
 * convert_mac_path_2_unix when its path holds a colon.
 */
#include "sys/sys_mac_fnc.h"

#include "zel/sys/FileRefFactory.h"
#include "zel/zdbg/LogCall.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace sys
{
namespace sys_mac_fnc
{

void center_rect(Rect& r, const Rect& ref) noexcept
{
    // r.bottom and r.right serve as height and width. With ref from 100 to 300 and r.bottom 50, dv
    // is 200 - 25 = 175, so r ends up at 175..225.
    const int32_t dv = ((int32_t(ref.top) + int32_t(ref.bottom)) >> 1) - (int32_t(r.bottom) >> 1);
    const int32_t dh = ((int32_t(ref.left) + int32_t(ref.right)) >> 1) - (int32_t(r.right) >> 1);
    r.top            = int16_t(r.top + dv);
    r.bottom         = int16_t(r.bottom + dv);
    r.left           = int16_t(r.left + dh);
    r.right          = int16_t(r.right + dh);
}

OSStatus LoadFrameworkBundle(const char* framework_name, void** bundle_ptr) noexcept
{
    if (bundle_ptr == nullptr) { return -50; }
    *bundle_ptr = nullptr;
    if (framework_name == nullptr) { return -4960; }
    // RTLD_NOW resolves undefined functions here, so an incomplete library fails at load rather
    // than at its first call. RTLD_LOCAL keeps its symbols from being used by libraries loaded
    // later.
    void* handle = ::dlopen(framework_name, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) { return -4960; }
    *bundle_ptr = handle;
    return 0;
}

HFSUniStr255 string_to_HFSUniStr255(const std::string& txt) noexcept
{
    HFSUniStr255 uni;
    const size_t len = std::min<size_t>(txt.size(), 255);
    uni.length       = uint16_t(len);
    // The step through uint8_t prevents sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    for (size_t i = 0; i < len; ++i) { uni.unicode[i] = uint16_t(uint8_t(txt[i])); }
    return uni;
}

void convert_str_2_p(unsigned char p_arr[], int max_len, std::string txt) noexcept
{
    // The length byte tells what was copied, so reading it back never runs into stale bytes.
    const size_t len = std::min<size_t>({txt.size(), size_t(std::max(max_len, 0)), 255});
    // A 300-byte text with max_len 63 writes p_arr[0] to p_arr[63], so the array needs max_len + 1
    // bytes. A negative max_len counts as 0.
    p_arr[0]         = static_cast<unsigned char>(len);
    for (size_t i = 0; i < len; ++i) { p_arr[i + 1] = static_cast<unsigned char>(txt[i]); }
}

std::string convert_p_2_str(const unsigned char p_arr[])
{
    std::string  txt;
    const size_t len = p_arr[0];
    for (size_t i = 0; i < len && p_arr[i + 1] != 0; ++i) { txt += char(p_arr[i + 1]); }
    return txt;
}

std::string convert_mac_path_2_unix(std::string path)
{
    const size_t pos = path.find(':');
    if (pos == std::string::npos) { return std::string(); }
    // The first colon is kept and turns into the leading slash.
    std::string unix_path = path.substr(pos);
    std::replace(unix_path.begin(), unix_path.end(), ':', '/');
    return unix_path;
}

std::string convert_unix_path_2_mac(std::string path)
{
    std::replace(path.begin(), path.end(), '/', ':');
    // path should start with '/', since that slash becomes the colon after the volume name.
    return std::string(DEFAULT_VOLUME_NAME) + path;
}

OSStatus pathname_to_fsref(zel::sys::FSRef& ref, const std::string& path)
{
    if (path.empty()) { return -8740; }
    const int err = zel::sys::FileRefFactory::resolve_path(ref._path, path);
    if (err == 0) { return 0; }
    // ENOTDIR means that a parent in the path is a plain file, so nothing can exist below it
    // either. EACCES, for example, comes back as -EACCES.
    return (err == ENOENT || err == ENOTDIR) ? -43 : -err;
}

std::string pathname_from_fsref(const zel::sys::FSRef& ref) { return ref._path; }

bool create_directory(std::string path)
{
    const std::string posix_path =
        (path.find(':') == std::string::npos) ? path : convert_mac_path_2_unix(path);
    if (::mkdir(posix_path.c_str(), 0777) == 0) { return true; }
    // errno is saved at once because the later calls may overwrite it. A missing parent folder
    // arrives here as ENOENT and ends in the throw.
    const int err = errno;
    if (err == EEXIST)
    {
        struct stat st = {};
        if (::stat(posix_path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        {
            // Someone's file: reported, never deleted to make room.
            zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                                 "sys_mac_fnc::create_directory : %1% is a file, keeping it.",
                                 posix_path.c_str());
        }
        return false;
    }
    throw std::runtime_error("sys_mac_fnc::create_directory PBDirCreate err = " +
                             std::to_string(-err) + " for path '" + path + "'");
}

}  // namespace sys_mac_fnc
}  // namespace sys
