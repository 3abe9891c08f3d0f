#pragma once

// The file system's catalogue as a plug-in queries it for folders: each folder by volume and
// id, with its name and the id of its parent. The volume's root folder has id 2. [main]

#include <cstdint>
#include <string>

using OSErr = int16_t;

constexpr OSErr fnfErr = -43;  // no such folder
constexpr OSErr paramErr = -50;

struct DirInfo
{
    unsigned char* ioNamePtr   = nullptr;  // receives the name, length first (up to 255)
    int16_t        ioVRefNum   = 0;
    int16_t        ioFDirIndex = 0;  // -1: the folder ioDrDirID itself
    int32_t        ioDrDirID   = 0;
    int32_t        ioDrParID   = 0;  // out: the parent's id
};

struct CInfoPBRec
{
    DirInfo dirInfo;
};

// 0, fnfErr for an unknown folder, paramErr for a null record or another index than -1.
OSErr PBGetCatInfoSync(CInfoPBRec* pb_ptr);

namespace rtas
{
// The host's side: folders the catalogue knows. A name longer than 255 bytes is cut.
void add_catalog_dir(int16_t vol, int32_t dir_id, int32_t parent_id, const std::string& name);
void clear_catalog();
}  // namespace rtas
