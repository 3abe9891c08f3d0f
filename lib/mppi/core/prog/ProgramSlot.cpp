/*
 * Keeps a program's values and extra bytes in two arrays and turns the whole into a flat
 * big-endian image and back. Writing relies on the caller for a buffer of get_object_size() bytes,
 * while reading first passes the image through check_image and takes its later bounds from that
 * test. Values travel as raw bit patterns, so no rounding takes place.
 */
#include "mppi/core/prog/ProgramSlot.h"

#include "basic/BigEndian.h"
#include "basic/fnc.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace mppi
{

ProgramSlot::ProgramSlot() { set_name("Default"); }

// A new copy takes the flags too, where assignment leaves the target's alone.
ProgramSlot::ProgramSlot(const ProgramSlot& other)
    : basic::SerializableInterface(), _param_arr(other._param_arr), _extra_arr(other._extra_arr),
      _flags(other._flags)
{
    std::memcpy(_name, other._name, sizeof(_name));
}

ProgramSlot& ProgramSlot::operator=(const ProgramSlot& other)
{
    if (this != &other)
    {
        // assign() keeps the storage when it is large enough.
        _param_arr.assign(other._param_arr.begin(), other._param_arr.end());
        _extra_arr.assign(other._extra_arr.begin(), other._extra_arr.end());
        std::memcpy(_name, other._name, sizeof(_name));
    }
    return *this;
}

void ProgramSlot::set_name(const char* name_0) { basic::strncpy_0(_name, name_0, NAME_LEN); }

void ProgramSlot::set_name(const std::string& name) { set_name(name.c_str()); }

// Growing from 2 to 5 values keeps the first two and sets the other three to 0.
void ProgramSlot::set_nbr_param(int nbr) { _param_arr.resize(size_t(nbr < 0 ? 0 : nbr), 0.f); }

void ProgramSlot::reserve_nbr_param(long nbr)
{
    if (nbr > 0) { _param_arr.reserve(size_t(nbr)); }
}

void ProgramSlot::set_extra_byte_size(long size)
{
    _extra_arr.resize(size_t(size < 0 ? 0 : size), 0);
}

void ProgramSlot::reserve_extra_byte_size(long size)
{
    if (size > 0) { _extra_arr.reserve(size_t(size)); }
}

long ProgramSlot::get_object_size() const
{
    return get_object_size_from_param(get_nbr_param(), get_extra_byte_size());
}

long ProgramSlot::get_object_size_from_param(long nbr_param, long nbr_extra_byte) noexcept
{
    // Example: 10 values and 5 extra bytes take 12 + 64 + 40 + 5 = 121 bytes.
    return HEADER_SIZE + NAME_LEN + 4 * nbr_param + nbr_extra_byte;
}

int ProgramSlot::write_to_memory(unsigned char* dst_ptr) const
{
    basic::write_be_u32(dst_ptr, _flags);
    basic::write_be_u16(dst_ptr + 4, uint16_t(NAME_LEN));
    basic::write_be_u16(dst_ptr + 6, uint16_t(_param_arr.size()));
    basic::write_be_u32(dst_ptr + 8, uint32_t(_extra_arr.size()));

    // Up to the terminator only: the rest of the field keeps what the buffer held.
    unsigned char* name_ptr = dst_ptr + HEADER_SIZE;
    const size_t   name_len = std::strlen(_name);
    std::memcpy(name_ptr, _name, name_len + 1);
    name_ptr[NAME_LEN - 1] = 0;

    unsigned char* val_ptr = name_ptr + NAME_LEN;
    for (const float val : _param_arr)
    {
        uint32_t bits = 0;
        // memcpy takes the float's bits without breaking the aliasing rules; write_be_u32 then
        // fixes the byte order.
        std::memcpy(&bits, &val, 4);
        basic::write_be_u32(val_ptr, bits);
        val_ptr += 4;
    }
    // An empty vector may return a null pointer, which memcpy must not be given.
    if (!_extra_arr.empty()) { std::memcpy(val_ptr, _extra_arr.data(), _extra_arr.size()); }
    return 0;
}

long ProgramSlot::check_image(const unsigned char* src_ptr, long len) noexcept
{
    if (src_ptr == nullptr || len < HEADER_SIZE) { return ERR_IMAGE_DAMAGED; }
    // The 16-bit fields are read as signed numbers, so 0xFFFF becomes -1 and is refused below.
    const int16_t  name_size = int16_t(basic::read_be_u16(src_ptr + 4));
    const int16_t  nbr_param = int16_t(basic::read_be_u16(src_ptr + 6));
    const uint32_t nbr_extra = basic::read_be_u32(src_ptr + 8);
    if (name_size < 0 || nbr_param < 0) { return ERR_IMAGE_DAMAGED; }
    // 64-bit sum: no count can make it wrap.
    const int64_t size = int64_t(HEADER_SIZE) + name_size + 4 * int64_t(nbr_param) + nbr_extra;
    // Bytes behind the image are allowed: a 121-byte image in 200 bytes of data passes and gives
    // 121, not 200.
    if (size > len) { return ERR_IMAGE_DAMAGED; }
    return long(size);
}

int ProgramSlot::read_from_memory(const unsigned char* src_ptr, long len)
{
    // The reads of counts, values and extra bytes below have no bounds test of their own; this
    // call covers them.
    if (check_image(src_ptr, len) < 0) { return ERR_IMAGE_DAMAGED; }

    const int16_t  name_size = int16_t(basic::read_be_u16(src_ptr + 4));
    const int16_t  nbr_param = int16_t(basic::read_be_u16(src_ptr + 6));
    const uint32_t nbr_extra = basic::read_be_u32(src_ptr + 8);
    try
    {
        _param_arr.resize(size_t(nbr_param));
        _extra_arr.resize(size_t(nbr_extra));
    }
    catch (const std::bad_alloc&)
    {
        return ERR_NO_MEMORY;
    }

    _flags = basic::read_be_u32(src_ptr);

    // The name is always taken from offset 12, whatever the stored field size; at most 64
    // bytes, and never past the data.
    const long name_room = std::min<long>(NAME_LEN, len - HEADER_SIZE);
    long       pos       = 0;
    for (; pos < name_room && src_ptr[HEADER_SIZE + pos] != 0; ++pos)
    {
        _name[pos] = char(src_ptr[HEADER_SIZE + pos]);
    }
    // Clears the rest of the field, so a shorter name leaves nothing of a longer old one behind.
    std::memset(_name + pos, 0, size_t(NAME_LEN - pos));
    // A name of 64 bytes without a terminator fills the array and leaves the memset nothing to
    // clear; this line then cuts it to 63 characters.
    _name[NAME_LEN - 1] = 0;

    // The values do follow the stored field size: with a size of 32 they start at byte 12 + 32 =
    // 44.
    const unsigned char* val_ptr = src_ptr + HEADER_SIZE + name_size;
    for (int k = 0; k < nbr_param; ++k)
    {
        const uint32_t bits = basic::read_be_u32(val_ptr + 4 * k);
        std::memcpy(&_param_arr[size_t(k)], &bits, 4);
    }
    if (nbr_extra > 0) { std::memcpy(_extra_arr.data(), val_ptr + 4 * nbr_param, nbr_extra); }
    return 0;
}

}  // namespace mppi
