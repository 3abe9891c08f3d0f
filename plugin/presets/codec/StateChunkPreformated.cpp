/*
 * Sizes the state image and finds its three chunks through the shared walk, dropping every pointer
 * on any error.
 */
#include "presets/codec/StateChunkPreformated.h"

#include "presets/codec/ChunkListWalk.h"
#include "presets/codec/StateChunk.h"

#include "mppi/core/prog/ProgramSlot.h"

long StateChunk::get_max_size() noexcept
{
    // 13 programs: the current one and 12 in the bank. Of the 80 bytes, 72 go to chunk headers,
    // the id and the "Malv" data.
    return 13 * mppi::ProgramSlot::get_object_size_from_param(NBR_PARAM, EXTRA_BYTE_SIZE) + 80;
}

int StateChunkPreformated::parse_chunk(const basic::IffChunk* image_ptr, long len) noexcept
{
    // Same order as the Chunk enum.
    static const unsigned char* const id_arr[Chunk_NBR_ELT] = {
        StateChunk::_id_cur_settings, StateChunk::_id_cur_bank, StateChunk::_id_m_state};

    const int ret = ChunkListWalk::walk(image_ptr, len, id_arr, Chunk_NBR_ELT, _ptr_arr, _len_arr);
    // Nothing of a refused image may be applied.
    if (ret != 0) { clear(); }
    return ret;
}

void StateChunkPreformated::clear() noexcept
{
    for (int k = 0; k < Chunk_NBR_ELT; ++k)
    {
        _ptr_arr[k] = nullptr;
        _len_arr[k] = 0;
    }
}
