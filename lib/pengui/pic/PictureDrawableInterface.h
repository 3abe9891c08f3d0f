#pragma once

#include "pengui/pic/PicDataInterface.h"
#include "pengui/win/RenderingBufferInterface.h"

namespace pengui
{

// Off-screen image: a buffer to draw into and a picture to draw from.
class PictureDrawableInterface : public RenderingBufferInterface
{
public:
    explicit PictureDrawableInterface(const Coord2D& size) noexcept : RenderingBufferInterface(size)
    {
    }

    virtual PicDataInterface& do_use_pic_data() = 0;
};

}  // namespace pengui
