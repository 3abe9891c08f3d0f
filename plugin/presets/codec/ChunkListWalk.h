#pragma once

namespace basic
{
class IffChunk;
}

// The checked walk shared by the parsers of chunk blocks (preset chunk data, plug-in state
// image): records where the chunks named in id_arr keep their data and requires one "PIID"
// chunk holding "VZDM".
class ChunkListWalk
{
public:
    static constexpr int ERR_OUT_OF_BLOCK = -1;  // a chunk leads the walk past the end
    static constexpr int ERR_DUPLICATE    = -3;  // one of the searched ids or "PIID" twice
    static constexpr int ERR_NOT_PLUGIN   = -4;  // too short, or no "PIID" holding "VZDM"

    // ptr_arr and len_arr have nbr_id entries and are cleared first; a chunk is recorded only
    // when its data lies wholly inside the block. After ERR_OUT_OF_BLOCK they are cleared again.
    static int walk(const basic::IffChunk* block_ptr, long len, const unsigned char* const* id_arr,
                    int nbr_id, const unsigned char** ptr_arr, long* len_arr) noexcept;
};
