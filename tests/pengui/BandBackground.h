/*
 * Builds a background whose pixels a test can predict: a seeded generator fills one array per
 * band, each array backs a picture, and a vertical split stacks the two items. After a redraw,
 * get_rgb gives the colour to expect at a window position.
 */
#pragma once

// A window background of two random opaque bands, 200 and h - 200 pixels high, for redraw tests
// and benchmarks. The tree is placed at (0, 0); attach it with set_background_root.

#include "pengui/win/BackgroundItem.h"
#include "pengui/win/BackgroundSplit.h"
#include "pengui/pic/PicData24.h"

#include <cstdint>
#include <random>
#include <vector>

namespace pengui::test
{

class BandBackground
{
public:
    // Needs size.y of at least 200; below that the height of the lower band turns negative and its
    // size_t conversion becomes huge.
    explicit BandBackground(const Coord2D& size, unsigned seed = 11)
        : _size(size), _top_pix(size_t(size.x) * 200),
          _low_pix(size_t(size.x) * size_t(size.y - 200)),
          _top_data(Coord2D(size.x, 200), _top_pix.data()),
          _low_data(Coord2D(size.x, size.y - 200), _low_pix.data()), root(SPTreeSplit::VERTICAL)
    {
        std::mt19937 gen(seed);
        for (AlphaRGB& p : _top_pix)
        {
            p = AlphaRGB{uint8_t(gen()), uint8_t(gen()), uint8_t(gen()), 255};
        }
        for (AlphaRGB& p : _low_pix)
        {
            p = AlphaRGB{uint8_t(gen()), uint8_t(gen()), uint8_t(gen()), 255};
        }
        Picture pic;
        pic.set_data(_top_data);
        _top.set_picture(pic);
        pic.set_data(_low_data);
        _low.set_picture(pic);
        root.push_back(_top, 200);
        root.push_back(_low, size.y - 200);
        root.refresh_coord(Coord2D(0, 0));
    }
    // The picture data are built on pointers into this object's own arrays, which a memberwise
    // copy would not rebuild.
    BandBackground(const BandBackground&)            = delete;
    BandBackground& operator=(const BandBackground&) = delete;

    // The colour of window pixel (x, y) as 0x00RRGGBB.
    uint32_t get_rgb(int x, int y) const
    {
        // Rows count from the top of their own band: y = 203 is row 3 of the lower one.
        // Coordinates must lie inside the window.
        const AlphaRGB p = (y < 200) ? _top_pix[size_t(y) * size_t(_size.x) + size_t(x)]
                                     : _low_pix[size_t(y - 200) * size_t(_size.x) + size_t(x)];
        return (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | p.b;
    }

private:
    Coord2D               _size;
    // The arrays precede the picture data, whose initialisers take their addresses.
    std::vector<AlphaRGB> _top_pix;
    std::vector<AlphaRGB> _low_pix;
    PicData24             _top_data;
    PicData24             _low_data;
    BackgroundItem        _top;
    BackgroundItem        _low;

public:
    // Declared last, so it is destroyed before the items it was given.
    BackgroundSplit root;
};

}  // namespace pengui::test
