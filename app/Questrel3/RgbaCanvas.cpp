/*
 * Draws pictures in plain memory, four bytes per pixel, rows from the top down. The transform and
 * clip calls change one current state, which save and restore keep on a stack, and draw_image
 * reads that state to find the device pixels to fill. The state holds scale and shift but no
 * rotation, so a user rectangle stays upright on the device. Colours go in and come out packed as
 * 0xRRGGBBAA.
 */
#include "Questrel3/RgbaCanvas.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace installer::platform
{

RgbaCanvas::RgbaCanvas(int w, int h) : _w(std::max(w, 0)), _h(std::max(h, 0))
{
    _rgba.assign(size_t(_w) * size_t(_h) * 4, 0);
    _state.cx1 = _w;
    _state.cy1 = _h;
    clear();
}

void RgbaCanvas::clear(uint32_t rgba)
{
    for (size_t k = 0; k < _rgba.size(); k += 4)
    {
        _rgba[k]     = uint8_t(rgba >> 24);
        _rgba[k + 1] = uint8_t(rgba >> 16);
        _rgba[k + 2] = uint8_t(rgba >> 8);
        _rgba[k + 3] = uint8_t(rgba);
    }
}

void RgbaCanvas::save() { _stack.push_back(_state); }

void RgbaCanvas::restore()
{
    if (_stack.empty()) { return; }
    _state = _stack.back();
    _stack.pop_back();
}

void RgbaCanvas::translate(double dx, double dy)
{
    // The shift is given in user units, so it goes through the current scale: after scale(2, 2),
    // translate(10, 0) moves the origin by 20 pixels.
    _state.tx += _state.sx * dx;
    _state.ty += _state.sy * dy;
}

void RgbaCanvas::scale(double sx, double sy)
{
    _state.sx *= sx;
    _state.sy *= sy;
}

void RgbaCanvas::clip_rect(double x, double y, double w, double h)
{
    const double ax = _state.tx + _state.sx * x;
    const double bx = _state.tx + _state.sx * (x + w);
    const double ay = _state.ty + _state.sy * y;
    const double by = _state.ty + _state.sy * (y + h);
    // A negative scale swaps the two edges, hence min and max. The clip starts as the whole canvas
    // and can shrink but not grow, which keeps the indexes in draw_image inside _rgba; an empty
    // clip has c0 >= c1 and the loops there do not run.
    _state.cx0 = std::max(_state.cx0, int(std::lround(std::min(ax, bx))));
    _state.cx1 = std::min(_state.cx1, int(std::lround(std::max(ax, bx))));
    _state.cy0 = std::max(_state.cy0, int(std::lround(std::min(ay, by))));
    _state.cy1 = std::min(_state.cy1, int(std::lround(std::max(ay, by))));
}

void RgbaCanvas::draw_image(const Image& img, double x, double y, double w, double h)
{
    if (img.width < 1 || img.height < 1 || w <= 0 || h <= 0 ||
        img.rgba.size() < size_t(img.width) * size_t(img.height) * 4)
    {
        return;
    }
    const double ax = _state.tx + _state.sx * x;
    const double bx = _state.tx + _state.sx * (x + w);
    // The picture's first row goes to the edge of larger user y.
    const double top    = _state.ty + _state.sy * (y + h);
    const double bottom = _state.ty + _state.sy * y;
    const double dev_x0 = std::min(ax, bx);
    const double dev_w  = std::fabs(bx - ax);
    const double dev_h  = std::fabs(bottom - top);
    const bool   down   = top <= bottom;  // rows run downwards on the device
    const int    x0 = std::max(_state.cx0, int(std::lround(dev_x0)));
    const int    x1 = std::min(_state.cx1, int(std::lround(dev_x0 + dev_w)));
    const int    y0 = std::max(_state.cy0, int(std::lround(std::min(top, bottom))));
    const int    y1 = std::min(_state.cy1, int(std::lround(std::max(top, bottom))));
    for (int dy = y0; dy < y1; ++dy)
    {
        const double fy = down ? (dy + 0.5 - top) / dev_h : (top - (dy + 0.5)) / dev_h;
        const int    v  = std::clamp(int(fy * img.height), 0, img.height - 1);
        for (int dx = x0; dx < x1; ++dx)
        {
            // Samples at the pixel's centre. A picture 2 wide drawn from 10 over 4 pixels gives dx
            // = 12 the column int(2.5 / 4 * 2) = 1. The clamp catches a centre that the rounding
            // of the edges put on or past the border.
            const int      u   = std::clamp(int((dx + 0.5 - dev_x0) / dev_w * img.width), 0,
                                            img.width - 1);
            const uint8_t* src = &img.rgba[(size_t(v) * size_t(img.width) + size_t(u)) * 4];
            uint8_t*       dst = &_rgba[(size_t(dy) * size_t(_w) + size_t(dx)) * 4];
            const unsigned a   = src[3];
            for (int c = 0; c < 3; ++c) { dst[c] = uint8_t((src[c] * a + dst[c] * (255 - a) + 127) / 255); }
            // Adding 127 rounds to nearest. With a = 128 over 255 this gives 128 + 127 = 255, so
            // an opaque canvas stays opaque.
            dst[3] = uint8_t(a + (dst[3] * (255 - a) + 127) / 255);
        }
    }
}

uint32_t RgbaCanvas::get_pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= _w || y >= _h) { return 0; }
    const uint8_t* p = &_rgba[(size_t(y) * size_t(_w) + size_t(x)) * 4];
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

bool RgbaCanvas::write_png(const std::string& path) const
{
    if (_w < 1 || _h < 1) { return false; }
    png_image img{};
    img.version         = PNG_IMAGE_VERSION;
    img.width           = unsigned(_w);
    img.height          = unsigned(_h);
    img.format          = PNG_FORMAT_RGBA;
    const std::string tmp = path + ".tmp" + std::to_string(::getpid());
    if (png_image_write_to_file(&img, tmp.c_str(), 0, _rgba.data(), 0, nullptr) == 0)
    {
        std::remove(tmp.c_str());
        return false;
    }
    // The temporary name lies beside the target, so the rename stays in one directory and replaces
    // an old file in one step.
    if (std::rename(tmp.c_str(), path.c_str()) != 0)
    {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace installer::platform
