#pragma once

namespace basic
{
class IffChunk;
}

// Checked view of one block of preset chunk data: points at the data of the product chunks
// found in it. Owns nothing; valid while the block lives unchanged.
class PresetChunkPreformated
{
public:
    // parse_chunk results besides 0
    static constexpr int ERR_OUT_OF_BLOCK = -1;  // a chunk leads the walk past the end
    static constexpr int ERR_DUPLICATE    = -3;
    static constexpr int ERR_NOT_PRESET   = -4;  // too short, or no "PIID" holding "VZDM"

    PresetChunkPreformated() noexcept = default;
    virtual ~PresetChunkPreformated() = default;

    // After ERR_OUT_OF_BLOCK every pointer is null; otherwise a pointer that is not null points
    // at the data of a chunk lying wholly inside the block, and its length is that chunk's size.
    int  parse_chunk(const basic::IffChunk* block_ptr, long len) noexcept;
    void clear() noexcept;

    const unsigned char* use_sample_set() const noexcept { return _ptr_arr[Chunk_SPLS]; }
    const unsigned char* use_misc() const noexcept { return _ptr_arr[Chunk_MISC]; }
    const unsigned char* use_midi_mod_set() const noexcept { return _ptr_arr[Chunk_MMST]; }
    const unsigned char* use_lfo_phase_set() const noexcept { return _ptr_arr[Chunk_LPST]; }
    const unsigned char* use_author_name() const noexcept { return _ptr_arr[Chunk_AUTN]; }

    // Data sizes in bytes, 0 where the pointer is null. Readers must stay below them: a chunk
    // may be shorter than the layout the writer uses.
    long get_sample_set_len() const noexcept { return _len_arr[Chunk_SPLS]; }
    long get_misc_len() const noexcept { return _len_arr[Chunk_MISC]; }
    long get_midi_mod_set_len() const noexcept { return _len_arr[Chunk_MMST]; }
    long get_lfo_phase_set_len() const noexcept { return _len_arr[Chunk_LPST]; }
    long get_author_name_len() const noexcept { return _len_arr[Chunk_AUTN]; }

private:
    enum Chunk
    {
        Chunk_SPLS = 0,
        Chunk_MISC,
        Chunk_MMST,
        Chunk_LPST,
        Chunk_AUTN,

        Chunk_NBR_ELT
    };

    const unsigned char* _ptr_arr[Chunk_NBR_ELT] = {};
    long                 _len_arr[Chunk_NBR_ELT] = {};
};
