#pragma once

#include "pengui/Coord2D.h"

namespace pengui
{

// Pixels of one picture, of a size in pixels. The picture data does not own the pixels; the
// drawing operations come with the pixel formats.
class PicDataInterface
{
public:
    PicDataInterface() = default;
    explicit PicDataInterface(const Coord2D& size) : _size(size) {}
    virtual ~PicDataInterface() = default;

    const Coord2D& get_size() const noexcept { return _size; }
    void           set_size(const Coord2D& size) noexcept { _size = size; }

private:
    Coord2D _size;
};

}  // namespace pengui
