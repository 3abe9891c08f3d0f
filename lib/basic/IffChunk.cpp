/*
 * Reads and writes 8-byte chunk headers in place and walks chunk sequences within a fixed range.
 * The IffChunk methods check neither their pointers nor the stored size; IffWalker adds the bounds
 * by testing is_end() before it reads a header and is_truncated() before it hands out a chunk.
 */
#include "basic/IffChunk.h"

#include <cstring>

namespace basic
{

void IffChunk::set_id(const unsigned char* id_ptr) noexcept { std::memcpy(_byte_arr, id_ptr, 4); }

void IffChunk::set_id(const char* id_ptr) noexcept
{
    set_id(reinterpret_cast<const unsigned char*>(id_ptr));
}

bool IffChunk::compare_id(const unsigned char* id_ptr) const noexcept
{
    return std::memcmp(_byte_arr, id_ptr, 4) == 0;
}

bool IffChunk::compare_id(const char* id_ptr) const noexcept
{
    return compare_id(reinterpret_cast<const unsigned char*>(id_ptr));
}

void IffChunk::set_size(long size) noexcept
{
    // Only the low 32 bits are kept; 258 is stored as the bytes 0, 0, 1, 2.
    const uint32_t s = uint32_t(size);
    _byte_arr[4]     = uint8_t(s >> 24);
    _byte_arr[5]     = uint8_t(s >> 16);
    _byte_arr[6]     = uint8_t(s >> 8);
    _byte_arr[7]     = uint8_t(s);
}

long IffChunk::get_size() const noexcept
{
    return long((uint32_t(_byte_arr[4]) << 24) | (uint32_t(_byte_arr[5]) << 16) |
                (uint32_t(_byte_arr[6]) << 8) | uint32_t(_byte_arr[7]));
}

long IffChunk::compute_aligned_size(int alignment) const noexcept
{
    return (get_size() + alignment - 1) & ~long(alignment);
}

IffChunk* IffChunk::jump_to_next(int alignment) noexcept
{
    return from(_byte_arr + _header_size + compute_aligned_size(alignment));
}

const IffChunk* IffChunk::jump_to_next(int alignment) const noexcept
{
    return from(_byte_arr + _header_size + compute_aligned_size(alignment));
}

IffWalker::IffWalker(const void* data_ptr, std::size_t len) noexcept
    : _data_ptr(static_cast<const unsigned char*>(data_ptr)), _len((data_ptr != nullptr) ? len : 0)
{
}

bool IffWalker::is_end() const noexcept
{
    // _pos never exceeds _len, because next() clamps it, so this unsigned difference cannot wrap.
    return _len - _pos < std::size_t(IffChunk::_header_size);
}

bool IffWalker::is_truncated() const noexcept
{
    return !is_end() && IffChunk::from(_data_ptr + _pos)->get_size() >
                            long(_len - _pos - IffChunk::_header_size);
}

const IffChunk* IffWalker::get_chunk() const noexcept
{
    return (is_end() || is_truncated()) ? nullptr : IffChunk::from(_data_ptr + _pos);
}

// A result of 0 can also mean a chunk that is present but empty; get_chunk() tells the two apart.
std::size_t IffWalker::get_data_len() const noexcept
{
    const IffChunk* chunk_ptr = get_chunk();
    return (chunk_ptr != nullptr) ? std::size_t(chunk_ptr->get_size()) : 0;
}

void IffWalker::next() noexcept
{
    if (is_end())
    {
        _pos = _len;
        return;
    }
    const std::size_t step = std::size_t(IffChunk::_header_size +
                                         IffChunk::from(_data_ptr + _pos)->compute_aligned_size(1));
    // With 20 bytes and a first size of 6, the step of 14 leaves 6 bytes, which ends the walk. A
    // truncated chunk leads straight to the end, where is_truncated() is false, so ask before
    // stepping.
    _pos                   = (step > _len - _pos) ? _len : _pos + step;
}

const IffChunk* IffWalker::find(const char* id_ptr) noexcept
{
    // A match is not stepped over: call next() before searching for another chunk with the same
    // identifier, or the same one comes back.
    for (; !is_end() && !is_truncated(); next())
    {
        const IffChunk* chunk_ptr = get_chunk();
        if (chunk_ptr->compare_id(id_ptr)) { return chunk_ptr; }
    }
    return nullptr;
}

IffWalker IffWalker::enter() const noexcept
{
    const IffChunk* chunk_ptr = get_chunk();
    return (chunk_ptr != nullptr) ? IffWalker(chunk_ptr->get_data(), get_data_len()) : IffWalker();
}

}  // namespace basic
