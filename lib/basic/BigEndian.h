/*
 * Converts unsigned 16- and 32-bit values to and from storage with the most significant byte
 * first; callers must supply 2 or 4 accessible bytes, as no length is checked.
 */
#pragma once

// Byte-by-byte big-endian access for persisted images, whatever the processor's order and
// alignment.

#include <cstdint>

namespace basic
{

inline uint32_t read_be_u32(const unsigned char* src_ptr) noexcept
{
    // Each byte is widened first, since one promoted to signed int could reach the sign bit when
    // shifted by 24.
    return (uint32_t(src_ptr[0]) << 24) | (uint32_t(src_ptr[1]) << 16) |
           (uint32_t(src_ptr[2]) << 8) | uint32_t(src_ptr[3]);
}

inline uint16_t read_be_u16(const unsigned char* src_ptr) noexcept
{
    return uint16_t((unsigned(src_ptr[0]) << 8) | unsigned(src_ptr[1]));
}

inline void write_be_u32(unsigned char* dst_ptr, uint32_t val) noexcept
{
    dst_ptr[0] = uint8_t(val >> 24);
    dst_ptr[1] = uint8_t(val >> 16);
    dst_ptr[2] = uint8_t(val >> 8);
    dst_ptr[3] = uint8_t(val);
}

inline void write_be_u16(unsigned char* dst_ptr, uint16_t val) noexcept
{
    dst_ptr[0] = uint8_t(val >> 8);
    dst_ptr[1] = uint8_t(val);
}

}  // namespace basic
