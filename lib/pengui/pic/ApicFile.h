#pragma once

#include "pengui/pic/AlphaRGB.h"
#include "pengui/geom/Coord2D.h"

#include <cstdint>

namespace pengui
{

// Validating view of one "apic2" resource: a 36-byte header of little-endian 32-bit words, then
// the pixel array and, for depth 8, the palette. Resources are outside input: every check is made
// so that nothing past the resource's bytes is ever pointed at or read. The view owns nothing;
// the bytes stay with the resource manager (or the compiled-in array) for the life of the process.
class ApicFile
{
public:
    enum Type
    {
        Type_OPAQUE = 0,
        Type_ALPHA  = 1,
        Type_MASK   = 2
    };

    static constexpr int32_t HEADER_SIZE = 36;

    // Fetches the resource from sys::ResourceManager, then validates it. Throws std::runtime_error
    // at the first failed check; a missing resource throws the manager's own error.
    explicit ApicFile(const char* name_0);
    // Validates bytes already in memory (compiled-in resources, readers of raw data); the name
    // only labels the errors.
    ApicFile(const char* name_0, const void* data_ptr, long size);
    virtual ~ApicFile() = default;

    uint32_t        get_type() const noexcept { return _type; }
    int32_t         get_depth() const noexcept { return _depth; }
    const Coord2D&  get_size() const noexcept { return _size; }
    const uint8_t*  get_image_ptr() const noexcept { return _image_ptr; }
    const AlphaRGB* get_palette_ptr() const noexcept { return _palette_ptr; }

    // Bytes of one pixel for a type and depth, or 0 when the pair is not a valid one.
    static int get_bytes_per_pixel(uint32_t type, int32_t depth) noexcept;

private:
    void check(const char* name_0);

    const uint8_t*  _data_ptr    = nullptr;
    long            _data_size   = 0;
    const uint8_t*  _image_ptr   = nullptr;
    const AlphaRGB* _palette_ptr = nullptr;  // null unless depth is 8
    int32_t         _depth       = 0;
    Coord2D         _size;
    uint32_t        _type = 0;
};

}  // namespace pengui
