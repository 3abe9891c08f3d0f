#pragma once

// A one-colour 24-bit picture with its hot point, for drawing tests of controls.

#include "pengui/pic/PicData24.h"
#include "pengui/pic/Picture.h"

#include <vector>

namespace pengui::test
{

class SolidPic
{
public:
    SolidPic(const Coord2D& size, AlphaRGB color, const Coord2D& hot = Coord2D(0, 0))
        : _pix(size_t(size.x * size.y), color), _data(size, _pix.data())
    {
        pic.set_data(_data);
        pic.set_hot(hot);
    }
    SolidPic(const SolidPic&)            = delete;
    SolidPic& operator=(const SolidPic&) = delete;

    Picture pic;

private:
    std::vector<AlphaRGB> _pix;
    PicData24             _data;
};

}  // namespace pengui::test
