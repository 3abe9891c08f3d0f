#pragma once

#include "zel/sys/FSRef.h"

#include <cstdint>
#include <string>

namespace sys
{

using OSStatus = int32_t;

struct Rect
{
    int16_t top    = 0;
    int16_t left   = 0;
    int16_t bottom = 0;
    int16_t right  = 0;
};

// A 16-bit length and up to 255 UTF-16 units.
struct HFSUniStr255
{
    uint16_t length = 0;
    uint16_t unicode[255]{};
};

// Small bridges between path texts and the platform.
namespace sys_mac_fnc
{

// Volume name that colon paths carry in front of the root folder on this platform.
inline constexpr const char* DEFAULT_VOLUME_NAME = "root";

// Moves r (taken as a size at 0,0) to the centre of ref.
void center_rect(Rect& r, const Rect& ref) noexcept;

// Loads a shared library by name; the caller owns *bundle_ptr (dlclose) on success.
// -50 for a null bundle pointer, -4960 when it cannot be loaded.
OSStatus LoadFrameworkBundle(const char* framework_name, void** bundle_ptr) noexcept;

// ASCII names; longer texts are cut at 255 units.
HFSUniStr255 string_to_HFSUniStr255(const std::string& txt) noexcept;

// p_arr[0] receives the count copied: at most max_len and 255 bytes.
void        convert_str_2_p(unsigned char p_arr[], int max_len, std::string txt) noexcept;
std::string convert_p_2_str(const unsigned char p_arr[]);

// "Vol:a:b" <-> "/a/b". The volume name is dropped one way and is DEFAULT_VOLUME_NAME the
// other way.
std::string convert_mac_path_2_unix(std::string path);
std::string convert_unix_path_2_mac(std::string path);

// A reference to the existing file or folder at path: 0, -43 when there is none, -8740 for an
// empty path, else the negated errno.
OSStatus pathname_to_fsref(zel::sys::FSRef& ref, const std::string& path);

// The path of the item, UTF-8 as the file system holds it.
std::string pathname_from_fsref(const zel::sys::FSRef& ref);

// Creates one folder. path is a colon path, or a POSIX path when it holds no ':'.
// true when created, false when the name exists already (a plain file of that name is left
// alone and logged); other errors throw std::runtime_error.
bool create_directory(std::string path);

}  // namespace sys_mac_fnc
}  // namespace sys
