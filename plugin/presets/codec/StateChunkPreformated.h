#pragma once

namespace basic
{
class IffChunk;
}

// Checked view of one plug-in state image: points at the data of its "Sett", "Bank" and "Malv"
// chunks. Owns nothing; valid while the image lives unchanged.
class StateChunkPreformated
{
public:
    // parse_chunk results besides 0
    static constexpr int ERR_OUT_OF_BLOCK = -1;  // a chunk leads the walk past the end
    static constexpr int ERR_DUPLICATE    = -3;
    static constexpr int ERR_NOT_STATE    = -4;  // too short, or no "PIID" holding "VZDM"

    StateChunkPreformated() noexcept = default;
    virtual ~StateChunkPreformated() = default;

    // On any error every pointer is null; otherwise a pointer that is not null points at the
    // data of a chunk lying wholly inside the image, and its length is that chunk's size.
    int  parse_chunk(const basic::IffChunk* image_ptr, long len) noexcept;
    void clear() noexcept;

    const unsigned char* use_settings_data() const noexcept { return _ptr_arr[Chunk_SETT]; }
    const unsigned char* use_bank_data() const noexcept { return _ptr_arr[Chunk_BANK]; }
    const unsigned char* use_malvarin_state() const noexcept { return _ptr_arr[Chunk_MALV]; }

    long get_settings_len() const noexcept { return _len_arr[Chunk_SETT]; }
    long get_bank_len() const noexcept { return _len_arr[Chunk_BANK]; }
    long get_malvarin_len() const noexcept { return _len_arr[Chunk_MALV]; }

private:
    enum Chunk
    {
        Chunk_SETT = 0,
        Chunk_BANK,
        Chunk_MALV,

        Chunk_NBR_ELT
    };

    const unsigned char* _ptr_arr[Chunk_NBR_ELT] = {};
    long                 _len_arr[Chunk_NBR_ELT] = {};
};
