// Folder paths in the colon notation of the host's file system, from its catalogue.
#include "mppi/mppi_rtas/RtasMacProcess.h"
#include "rtas/Catalog.h"

#include <algorithm>
#include <cstring>

namespace mppi
{

namespace
{
// A Pascal string keeps its length in one byte ahead of the text, so a full one needs a 256-byte
// buffer.
constexpr int  MAX_LEN      = 255;
constexpr long ROOT_DIR_ID  = 2;
}  // namespace

// Appends what fits: with 250 characters in dst and 10 in src, 5 are copied.
void RtasMacProcess::pstrcat(unsigned char* dst_ptr, const unsigned char* src_ptr) noexcept
{
    const int len = std::min(int(src_ptr[0]), MAX_LEN - int(dst_ptr[0]));
    std::memcpy(dst_ptr + 1 + dst_ptr[0], src_ptr + 1, size_t(len));
    dst_ptr[0] = static_cast<unsigned char>(dst_ptr[0] + len);
}

// Puts src in front and drops the end of dst if needed: 250 and 10 keep 245 of dst.
void RtasMacProcess::pstrinsert(unsigned char* dst_ptr, const unsigned char* src_ptr) noexcept
{
    const int src_len  = std::min(int(src_ptr[0]), MAX_LEN);
    const int kept_len = std::min(int(dst_ptr[0]), MAX_LEN - src_len);
    // The ranges overlap, and the text must move before src overwrites it.
    std::memmove(dst_ptr + 1 + src_len, dst_ptr + 1, size_t(kept_len));
    std::memcpy(dst_ptr + 1, src_ptr + 1, size_t(src_len));
    dst_ptr[0] = static_cast<unsigned char>(src_len + kept_len);
}

// Walks from the folder up to the root, giving for example "b:", "a:b:", then "Disk:a:b:". A
// failed lookup or a name that does not fit ends the walk with the lower folders found so far.
void RtasMacProcess::pathname_from_dirid(long dir_id, short vol, unsigned char* path_ptr)
{
    path_ptr[0]    = 0;
    long parent_id = dir_id;
    for (;;)
    {
        unsigned char name[MAX_LEN + 1] = {};
        CInfoPBRec    pb;
        pb.dirInfo.ioNamePtr   = name;
        pb.dirInfo.ioVRefNum   = vol;
        pb.dirInfo.ioFDirIndex = -1;
        pb.dirInfo.ioDrDirID   = int32_t(parent_id);
        if (PBGetCatInfoSync(&pb) != 0) { break; }
        // The 1 is for the colon, so pstrinsert never has to cut here.
        if (int(name[0]) + 1 + int(path_ptr[0]) > MAX_LEN) { break; }
        name[++name[0]] = ':';
        pstrinsert(path_ptr, name);
        if (parent_id == ROOT_DIR_ID) { break; }
        parent_id = pb.dirInfo.ioDrParID;
    }
}

}  // namespace mppi
