/*
 * Indexes a preset held in memory as a run of IFF chunks, without copying it. parse_chunk walks
 * the chunks in one pass, records where the data of each known kind lies and how long it is, and
 * checks the plug-in identifier on the way. The recorded pointers lead into the caller's block, so
 * that block must stay alive and unchanged while they are used. They count only after a return of
 * 0.
 */
#include "presets/PresetChunkPreformated.h"

#include "basic/IffChunk.h"
#include "mppi/core/ChunkPluginId.h"
#include "presets/PresetChunk.h"

#include <cstddef>
#include <cstring>

int PresetChunkPreformated::parse_chunk(const basic::IffChunk* block_ptr, long len) noexcept
{
    // The position in this table is also the index into found_arr, _ptr_arr and _len_arr, so its
    // order decides which slot a chunk fills.
    static const unsigned char* const id_arr[Chunk_NBR_ELT] = {
        PresetChunk::_id_sample_set, PresetChunk::_id_misc, PresetChunk::_id_midi_mod_set,
        PresetChunk::_id_lfo_phase_set, PresetChunk::_id_author_name};

    clear();
    // Guarantees that the first header can be read before the walk starts.
    if (block_ptr == nullptr || len < basic::IffChunk::_header_size) { return ERR_NOT_PRESET; }

    const auto* const base_ptr = reinterpret_cast<const unsigned char*>(block_ptr);
    basic::IffWalker  walker(base_ptr, std::size_t(len));
    bool              piid_found_flag          = false;
    bool              piid_valid_flag          = false;
    bool              found_arr[Chunk_NBR_ELT] = {};

    do {
        // The header is inside (the walk has at least 8 bytes left); the data may not be.
        const basic::IffChunk& header    = *basic::IffChunk::from(base_ptr + walker.get_offset());
        const basic::IffChunk* whole_ptr = walker.get_chunk();

        // Duplicates win over whatever the duplicate's own size says.
        if (header.compare_id(mppi::ChunkPluginId::_id_plugin_id))
        {
            if (piid_found_flag) { return ERR_DUPLICATE; }
            piid_found_flag = true;
            // The order of the tests matters: the chunk must be whole and hold at least four bytes
            // before memcmp reads them.
            piid_valid_flag = whole_ptr != nullptr && walker.get_data_len() >= 4 &&
                              std::memcmp(whole_ptr->get_data(), PresetChunk::_id_plugin, 4) == 0;
        }
        else
        {
            for (int k = 0; k < Chunk_NBR_ELT; ++k)
            {
                if (!header.compare_id(id_arr[k])) { continue; }
                if (found_arr[k]) { return ERR_DUPLICATE; }
                found_arr[k] = true;
                // A kind that is absent or not whole keeps the null pointer and zero length set by
                // clear().
                if (whole_ptr != nullptr)
                {
                    _ptr_arr[k] = whole_ptr->get_data();
                    _len_arr[k] = long(walker.get_data_len());
                }
                break;
            }
        }

        // A size with the top bit set is negative to the format.
        const long size = header.get_size();
        if (size > 0x7FFFFFFFL) { break; }
        const std::size_t step =
            std::size_t(basic::IffChunk::_header_size + header.compute_aligned_size(1));
        // Compares with the bytes left rather than adding to the offset: with 20 left, a step of
        // 24 ends the walk.
        if (step > std::size_t(len) - walker.get_offset()) { break; }

        walker.next();
        // The identifier is judged only at the end, so its chunk may stand anywhere among the
        // others, and chunks of unknown kinds are passed over.
        if (walker.is_end()) { return piid_valid_flag ? 0 : ERR_NOT_PRESET; }
    } while (true);

    // Reached when a chunk does not fit; entries gathered from earlier chunks are dropped too.
    clear();
    return ERR_OUT_OF_BLOCK;
}

void PresetChunkPreformated::clear() noexcept
{
    for (int k = 0; k < Chunk_NBR_ELT; ++k)
    {
        _ptr_arr[k] = nullptr;
        _len_arr[k] = 0;
    }
}
