#pragma once

// View of one chunk laid over memory owned by someone else: a 4-byte identifier, a 4-byte
// big-endian data size, then the data (or nested chunks). Never constructed; used through
// pointers into a buffer. Outside data is walked with IffWalker, which keeps every chunk
// inside the buffer it was given.

#include <cstddef>
#include <cstdint>

namespace basic
{

class IffChunk
{
public:
    static constexpr long _header_size = 8;

    IffChunk()                           = delete;
    IffChunk(const IffChunk&)            = delete;
    IffChunk& operator=(const IffChunk&) = delete;

    static IffChunk*       from(void* ptr) noexcept { return static_cast<IffChunk*>(ptr); }
    static const IffChunk* from(const void* ptr) noexcept
    {
        return static_cast<const IffChunk*>(ptr);
    }

    void set_id(const unsigned char* id_ptr) noexcept;
    void set_id(const char* id_ptr) noexcept;  // first 4 characters
    bool compare_id(const unsigned char* id_ptr) const noexcept;
    bool compare_id(const char* id_ptr) const noexcept;  // first 4 characters
    // Stored big-endian; writers keep it even (see compute_aligned_size).
    void set_size(long size) noexcept;
    long get_size() const noexcept;

    unsigned char*       get_data() noexcept { return _byte_arr + _header_size; }
    const unsigned char* get_data() const noexcept { return _byte_arr + _header_size; }
    IffChunk*            get_nested_chunk() noexcept { return from(get_data()); }
    const IffChunk*      get_nested_chunk() const noexcept { return from(get_data()); }

    // (size + alignment - 1) with the alignment's own bits cleared. Stored files rely on this
    // rounding; with alignment 1 an odd size would be rounded down, which is why writers never
    // produce odd sizes.
    long compute_aligned_size(int alignment) const noexcept;
    // 8 + compute_aligned_size(alignment) bytes after this chunk's start. Unchecked: readers of
    // outside data use IffWalker.
    IffChunk*       jump_to_next(int alignment) noexcept;
    const IffChunk* jump_to_next(int alignment) const noexcept;

private:
    unsigned char _byte_arr[_header_size];  // identifier, then big-endian size
};

static_assert(sizeof(IffChunk) == 8 && alignof(IffChunk) == 1);

// Bounded walk over a sequence of chunks in [data_ptr, data_ptr + len). A chunk is handed out
// only when its header and all of its data lie inside the range; the walk ends when fewer than
// 8 bytes remain or a chunk runs past the end (is_truncated() then tells so).
class IffWalker
{
public:
    IffWalker() noexcept = default;
    IffWalker(const void* data_ptr, std::size_t len) noexcept;

    // The current chunk, or null at the end or on a chunk that runs past the end.
    const IffChunk* get_chunk() const noexcept;
    bool            is_end() const noexcept;        // fewer than 8 bytes left
    bool            is_truncated() const noexcept;  // header inside, data runs past the end
    std::size_t     get_data_len() const noexcept;  // current chunk's data size, 0 if none
    std::size_t     get_offset() const noexcept { return _pos; }

    // Steps by 8 + compute_aligned_size(1); never beyond the end.
    void next() noexcept;
    // The first whole chunk with this identifier from the current one on (the walker stops
    // there), or null.
    const IffChunk* find(const char* id_ptr) noexcept;
    // A walker over the current chunk's data (empty when there is no current chunk).
    IffWalker enter() const noexcept;

private:
    const unsigned char* _data_ptr = nullptr;
    std::size_t          _len      = 0;
    std::size_t          _pos      = 0;
};

}  // namespace basic
