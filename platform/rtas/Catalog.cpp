/*
 * Keeps folders in a map keyed by volume and id; the host fills it through add_catalog_dir, and
 * PBGetCatInfoSync answers queries from it.
 */
#include "rtas/Catalog.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace
{
struct Entry
{
    int32_t     parent_id = 0;
    std::string name;
};

// Built on the first call, so it exists before any caller uses it.
std::map<std::pair<int16_t, int32_t>, Entry>& use_catalog()
{
    static std::map<std::pair<int16_t, int32_t>, Entry> catalog;
    return catalog;
}
}  // namespace

OSErr PBGetCatInfoSync(CInfoPBRec* pb_ptr)
{
    if (pb_ptr == nullptr || pb_ptr->dirInfo.ioFDirIndex != -1) { return paramErr; }
    DirInfo&   info = pb_ptr->dirInfo;
    const auto it   = use_catalog().find({info.ioVRefNum, info.ioDrDirID});
    if (it == use_catalog().end()) { return fnfErr; }
    info.ioDrParID = it->second.parent_id;
    if (info.ioNamePtr != nullptr)
    {
        const size_t len = std::min<size_t>(it->second.name.size(), 255);
        // The length byte stands in front and no terminator follows: a 3-byte name takes 4 bytes,
        // a 255-byte name 256.
        info.ioNamePtr[0] = static_cast<unsigned char>(len);
        std::memcpy(info.ioNamePtr + 1, it->second.name.data(), len);
    }
    return 0;
}

void rtas::add_catalog_dir(int16_t vol, int32_t dir_id, int32_t parent_id, const std::string& name)
{
    use_catalog()[{vol, dir_id}] = Entry{parent_id, name.substr(0, 255)};
}

void rtas::clear_catalog() { use_catalog().clear(); }
