#pragma once

#include "Questrel3/Platform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace installer::platform
{

// An in-memory canvas of RGBA pixels (straight alpha), device origin at the top-left corner.
// Pictures are placed by nearest pixel and blended over what is there.
class RgbaCanvas : public Canvas
{
public:
    RgbaCanvas(int w, int h);

    void save() override;
    void restore() override;
    void translate(double dx, double dy) override;
    void scale(double sx, double sy) override;
    void clip_rect(double x, double y, double w, double h) override;
    void draw_image(const Image& img, double x, double y, double w, double h) override;

    void     clear(uint32_t rgba = 0x000000FF);
    uint32_t get_pixel(int x, int y) const;  // 0xRRGGBBAA; 0 outside
    int      get_width() const noexcept { return _w; }
    int      get_height() const noexcept { return _h; }
    // Writes the canvas as a PNG (temporary file, then rename); false on failure.
    bool write_png(const std::string& path) const;

private:
    struct State
    {
        double sx = 1, sy = 1, tx = 0, ty = 0;
        int    cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;  // clip, device pixels, [c0, c1)
    };

    int                  _w;
    int                  _h;
    std::vector<uint8_t> _rgba;
    State                _state;
    std::vector<State>   _stack;
};

}  // namespace installer::platform
