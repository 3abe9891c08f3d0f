/*
 * Turns a block of resource bytes into a checked picture description: type, depth, size and
 * pointers to pixels and palette. Both constructors only record where the bytes are and then run
 * check, which reads the header word by word and throws at the first bad value. Since it throws
 * out of the constructor, no object with half-checked pointers can be used. The pointers lead into
 * the resource itself; nothing is copied.
 */
#include "pengui/pic/ApicFile.h"

#include "sys/ResourceManager.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace pengui
{

namespace
{

// Header words, by byte offset.
constexpr long OFS_PLATFORM    = 0;
constexpr long OFS_HEADER_SIZE = 4;
constexpr long OFS_TYPE        = 8;
constexpr long OFS_DEPTH       = 12;
constexpr long OFS_WIDTH       = 16;
constexpr long OFS_HEIGHT      = 20;
constexpr long OFS_NBR_PAL     = 24;
constexpr long OFS_PIC_INDEX   = 28;
// The last of nine words: it ends at byte 36, which is HEADER_SIZE.
constexpr long OFS_PAL_INDEX   = 32;

// A one-byte index reaches 255 at most, so a palette of this size has an entry for every index.
constexpr uint32_t MAX_PAL_COLORS = 256;

// Host order: the resource manager of a big-endian build swaps the words when it loads them.
uint32_t read_word(const uint8_t* data_ptr, long ofs) noexcept
{
    // Copying the bytes works at any address, whereas reading through a uint32_t pointer would
    // need an aligned one.
    uint32_t w = 0;
    std::memcpy(&w, data_ptr + ofs, sizeof(w));
    return w;
}

int32_t read_int(const uint8_t* data_ptr, long ofs) noexcept
{
    // Keeps the bits, so a word of 0x80000000 or more comes out negative and is caught by the sign
    // and range checks.
    return std::bit_cast<int32_t>(read_word(data_ptr, ofs));
}

[[noreturn]] void fail(const char* txt_0, const char* name_0)
{
    throw std::runtime_error(std::string(txt_0) + name_0);
}

}  // namespace

ApicFile::ApicFile(const char* name_0)
{
    void* data_ptr = nullptr;
    long  size     = 0;
    sys::ResourceManager::use_instance().get_resource(data_ptr, size, "apic2",
                                                      (name_0 == nullptr) ? "" : name_0);
    // Both fields must be set before check, which takes all its input from them.
    _data_ptr  = static_cast<const uint8_t*>(data_ptr);
    _data_size = size;
    check(name_0);
}

ApicFile::ApicFile(const char* name_0, const void* data_ptr, long size)
    : _data_ptr(static_cast<const uint8_t*>(data_ptr)), _data_size(size)
{
    check(name_0);
}

// A pixel of depth 24 takes four bytes, as AlphaRGB does. At depth 8 an alpha picture has two,
// index then opacity. A mask has one and must state depth 0.
int ApicFile::get_bytes_per_pixel(uint32_t type, int32_t depth) noexcept
{
    switch (type)
    {
    case Type_OPAQUE: return (depth == 8) ? 1 : (depth == 24) ? 4 : 0;
    case Type_ALPHA: return (depth == 8) ? 2 : (depth == 24) ? 4 : 0;
    case Type_MASK: return (depth == 0) ? 1 : 0;
    default: return 0;
    }
}

void ApicFile::check(const char* name_0)
{
    if (name_0 == nullptr) { name_0 = ""; }

    // The header itself must be there before any word of it is read.
    if (_data_ptr == nullptr || _data_size < HEADER_SIZE)
    {
        fail("Wrong apic header size. Name = ", name_0);
    }

    // Only zero or non-zero counts: a little-endian host wants non-zero, a big-endian one zero.
    const uint32_t flag = read_word(_data_ptr, OFS_PLATFORM);
    const bool flag_ok  = (std::endian::native == std::endian::little) ? (flag != 0) : (flag == 0);
    if (!flag_ok)
    {
        char hex_0[16];
        std::snprintf(hex_0, sizeof(hex_0), "%X", unsigned(flag));
        throw std::runtime_error(std::string("Wrong apic platform endian. Name = ") + name_0 +
                                 " : " + hex_0);
    }

    if (read_int(_data_ptr, OFS_HEADER_SIZE) != HEADER_SIZE)
    {
        fail("Wrong apic header size. Name = ", name_0);
    }

    _depth = read_int(_data_ptr, OFS_DEPTH);
    if (_depth != 0 && _depth != 8 && _depth != 24) { fail("Wrong apic depth. Name = ", name_0); }

    _size.x = read_int(_data_ptr, OFS_WIDTH);
    if (_size.x < 0) { fail("Apic width is negative. Name = ", name_0); }

    _size.y = read_int(_data_ptr, OFS_HEIGHT);
    if (_size.y < 0) { fail("Apic height is negative. Name = ", name_0); }

    // The count matters only at depth 8; at other depths the word may hold anything.
    const uint32_t nbr_pal = read_word(_data_ptr, OFS_NBR_PAL);
    if (_depth == 8 && nbr_pal > MAX_PAL_COLORS)
    {
        fail("Apic nbr pal color out of range. Name = ", name_0);
    }

    _type = read_word(_data_ptr, OFS_TYPE);
    // The comparison is unsigned, so words with the top bit set fail too.
    if (_type > Type_MASK) { fail("Wrong apic type. Name = ", name_0); }

    // Type and depth may each be valid and still not fit together: a mask with depth 8 gives 0
    // here.
    const int bpp = get_bytes_per_pixel(_type, _depth);
    if (bpp == 0)
    {
        fail((_type == Type_OPAQUE)  ? "Apic opaque type imcompatible with depht. Name = "
             : (_type == Type_ALPHA) ? "Apic alpha type imcompatible with depht. Name = "
                                     : "Apic mask type imcompatible with depht. Name = ",
             name_0);
    }

    // 64-bit sums and products: header words whose 32-bit arithmetic wraps must not pass.
    const int64_t size      = _data_size;
    const int64_t pic_index = read_int(_data_ptr, OFS_PIC_INDEX);
    const int64_t nbr_pix   = int64_t(_size.x) * int64_t(_size.y);  // below 2^62
    // The order matters: nbr_pix is held to the resource's size first, because up to 2^62 pixels
    // times 4 would overflow even 64 bits. A 100 x 50 picture of 4-byte pixels at index 36 needs
    // 36 + 20000 = 20036 bytes. A zero width or height passes with no pixels.
    if (pic_index < HEADER_SIZE || nbr_pix > size || pic_index + nbr_pix * bpp > size)
    {
        fail("Apic picture index out of range. Name = ", name_0);
    }
    _image_ptr = _data_ptr + pic_index;

    if (_depth == 8)
    {
        const int64_t pal_index = read_int(_data_ptr, OFS_PAL_INDEX);
        if (pal_index < HEADER_SIZE || pal_index + 4 * int64_t(nbr_pal) > size)
        {
            fail("Apic palette index out of range. Name = ", name_0);
        }
        // AlphaRGB is four single bytes, so the palette may start at any address.
        _palette_ptr = reinterpret_cast<const AlphaRGB*>(_data_ptr + pal_index);

        // Drawing looks every index up without a check: one beyond the palette would read past
        // it, and past the resource.
        if (nbr_pal < MAX_PAL_COLORS)
        {
            // The index is the first byte of a pixel in both depth 8 layouts, so with bpp = 2
            // pixel 3 is checked at byte 6 and its opacity is passed over. An empty palette fails
            // at the first pixel.
            for (int64_t i = 0; i < nbr_pix; ++i)
            {
                if (_image_ptr[i * bpp] >= nbr_pal)
                {
                    fail("Apic pixel color index out of range. Name = ", name_0);
                }
            }
        }
    }
}

}  // namespace pengui
