/*
 * Steps through a block header by header and notes where the searched chunks keep their data,
 * refusing duplicates and sizes that lead outside the block. Each round reads a header, classifies
 * it by id, checks its size and only then advances. The plug-in id may come anywhere, so it is
 * judged at the end of the walk.
 */
#include "presets/codec/ChunkListWalk.h"

#include "basic/IffChunk.h"
#include "mppi/core/iface/ChunkPluginId.h"
#include "presets/codec/PresetChunk.h"

#include <cstddef>
#include <cstring>

int ChunkListWalk::walk(const basic::IffChunk* block_ptr, long len,
                        const unsigned char* const* id_arr, int nbr_id,
                        const unsigned char** ptr_arr, long* len_arr) noexcept
{
    auto clear = [&]()
    {
        for (int k = 0; k < nbr_id; ++k)
        {
            ptr_arr[k] = nullptr;
            len_arr[k] = 0;
        }
    };

    clear();
    if (block_ptr == nullptr || len < basic::IffChunk::_header_size) { return ERR_NOT_PLUGIN; }

    const auto* const base_ptr = reinterpret_cast<const unsigned char*>(block_ptr);
    basic::IffWalker  walker(base_ptr, std::size_t(len));
    bool              piid_found_flag = false;
    bool              piid_valid_flag = false;
    // One bit for each entry of id_arr, so nbr_id may not exceed the width of unsigned. It is set
    // even for a chunk whose data is cut off, where ptr_arr stays null and could not reveal a
    // repeat.
    unsigned          found_mask      = 0;

    do {
        // The header is inside (the walk has at least 8 bytes left); the data may not be.
        const basic::IffChunk& header    = *basic::IffChunk::from(base_ptr + walker.get_offset());
        const basic::IffChunk* whole_ptr = walker.get_chunk();

        // Duplicates win over whatever the duplicate's own size says.
        if (header.compare_id(mppi::ChunkPluginId::_id_plugin_id))
        {
            if (piid_found_flag) { return ERR_DUPLICATE; }
            piid_found_flag = true;
            piid_valid_flag = whole_ptr != nullptr && walker.get_data_len() >= 4 &&
                              std::memcmp(whole_ptr->get_data(), PresetChunk::_id_plugin, 4) == 0;
        }
        else
        {
            for (int k = 0; k < nbr_id; ++k)
            {
                if (!header.compare_id(id_arr[k])) { continue; }
                if ((found_mask & (1u << k)) != 0) { return ERR_DUPLICATE; }
                found_mask |= 1u << k;
                if (whole_ptr != nullptr)
                {
                    ptr_arr[k] = whole_ptr->get_data();
                    len_arr[k] = long(walker.get_data_len());
                }
                break;
            }
        }

        // A size with the top bit set is negative to the format.
        const long size = header.get_size();
        if (size > 0x7FFFFFFFL) { break; }
        const std::size_t step =
            std::size_t(basic::IffChunk::_header_size + header.compute_aligned_size(1));
        // A step equal to the rest is allowed: a lone 12-byte "PIID" chunk has step 8 + 4 and ends
        // the walk exactly.
        if (step > std::size_t(len) - walker.get_offset()) { break; }

        walker.next();
        if (walker.is_end()) { return piid_valid_flag ? 0 : ERR_NOT_PLUGIN; }
    } while (true);

    // Chunks recorded before the bad size was met are withdrawn here; the error returns inside the
    // loop leave them in place.
    clear();
    return ERR_OUT_OF_BLOCK;
}
