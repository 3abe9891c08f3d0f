/*
 * Looks up the five product chunks of a preset block through the shared walk and keeps their
 * positions for the accessors.
 */
#include "presets/codec/PresetChunkPreformated.h"

#include "presets/codec/ChunkListWalk.h"
#include "presets/codec/PresetChunk.h"

int PresetChunkPreformated::parse_chunk(const basic::IffChunk* block_ptr, long len) noexcept
{
    // Must follow the order of the Chunk enum, by which the accessors index the results.
    static const unsigned char* const id_arr[Chunk_NBR_ELT] = {
        PresetChunk::_id_sample_set, PresetChunk::_id_misc, PresetChunk::_id_midi_mod_set,
        PresetChunk::_id_lfo_phase_set, PresetChunk::_id_author_name};

    return ChunkListWalk::walk(block_ptr, len, id_arr, Chunk_NBR_ELT, _ptr_arr, _len_arr);
}

void PresetChunkPreformated::clear() noexcept
{
    for (int k = 0; k < Chunk_NBR_ELT; ++k)
    {
        _ptr_arr[k] = nullptr;
        _len_arr[k] = 0;
    }
}
