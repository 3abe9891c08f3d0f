/*
 * Paints the message box background and its button faces into RGB buffers and saves each one as a
 * PNG. The writing function asks for the full set of pictures, which are drawn one after another,
 * each on a Canvas of its own that gives up its picture at the end. Painting runs from back to
 * front: gradient, border, then details, so a later step covers an earlier one and the order of
 * calls matters. Apart from constant tables the drawing code shares no state.
 */
#include "msgbox/MsgBoxArt.h"

#include "sys/PngWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace msgboxart
{
namespace
{

struct Color
{
    int r;
    int g;
    int b;
};

// Splits 0x00RRGGBB into channels: 0x3C6FB4 becomes 60, 111, 180.
constexpr Color rgb_of(uint32_t c)
{
    return Color{int(c >> 16) & 255, int(c >> 8) & 255, int(c) & 255};
}

// A weight of 0 gives a, 1 gives b. Nothing is clamped, so w must stay within 0 to 1 for the
// channels to fit a byte. Halfway between 242 and 208 is 225.
Color mix(const Color& a, const Color& b, double w)
{
    auto ch = [w](int x, int y) { return int(std::lround(x + (y - x) * w)); };
    return Color{ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b)};
}

class Canvas
{
public:
    Canvas(std::string name, int w, int h)
        : _pic{std::move(name), w, h, std::vector<uint8_t>(size_t(w * h * 3), 0)}
    {
    }

    // Pixels outside the picture are dropped, so shapes may reach over an edge without a check by
    // the caller.
    void put(int x, int y, const Color& c)
    {
        if (x < 0 || y < 0 || x >= _pic.width || y >= _pic.height) { return; }
        uint8_t* p = &_pic.rgb[size_t((y * _pic.width + x) * 3)];
        p[0]       = uint8_t(c.r);
        p[1]       = uint8_t(c.g);
        p[2]       = uint8_t(c.b);
    }
    Color get(int x, int y) const { return rgb_of(_pic.get_rgb(x, y)); }
    void  blend(int x, int y, const Color& c, double w) { put(x, y, mix(get(x, y), c, w)); }

    // Top to bottom from one colour to the other.
    void gradient(const BoxRect& r, const Color& top, const Color& bottom)
    {
        for (int y = r.y1; y < r.y2; ++y)
        {
            // The bottom edge is exclusive, so the last row gets weight 1 and the exact bottom
            // colour: 30/30 in a 31-row button. The max keeps a one-row rectangle from dividing by
            // zero.
            const Color c = mix(top, bottom, double(y - r.y1) / std::max(1, r.y2 - r.y1 - 1));
            for (int x = r.x1; x < r.x2; ++x) { put(x, y, c); }
        }
    }
    // Mixing a colour with itself returns it at every weight, so a gradient with equal ends is a
    // flat fill.
    void fill(const BoxRect& r, const Color& c) { gradient(r, c, c); }
    void frame(const BoxRect& r, const Color& c)
    {
        for (int x = r.x1; x < r.x2; ++x)
        {
            put(x, r.y1, c);
            put(x, r.y2 - 1, c);
        }
        for (int y = r.y1; y < r.y2; ++y)
        {
            put(r.x1, y, c);
            put(r.x2 - 1, y, c);
        }
    }
    // A disc with a soft one-pixel edge, from 4 x 4 samples a pixel.
    void disc(double cx, double cy, double radius, const Color& c)
    {
        // The extra pixel on each side catches edge pixels that are only partly covered. Radius 36
        // around x = 66 scans columns 29 to 103.
        for (int y = int(cy - radius) - 1; y <= int(cy + radius) + 1; ++y)
        {
            for (int x = int(cx - radius) - 1; x <= int(cx + radius) + 1; ++x)
            {
                int in = 0;
                for (int sy = 0; sy < 4; ++sy)
                {
                    for (int sx = 0; sx < 4; ++sx)
                    {
                        const double dx = x + (sx + 0.5) / 4 - cx;
                        const double dy = y + (sy + 0.5) / 4 - cy;
                        in += (dx * dx + dy * dy <= radius * radius) ? 1 : 0;
                    }
                }
                // The share of samples inside is the weight: 8 of 16 gives an even mix with what
                // is already there, 16 replaces it.
                if (in > 0) { blend(x, y, c, in / 16.0); }
            }
        }
    }

    // Moves the pixels out, so this must be the last call on a canvas.
    MsgBoxPicture take() { return std::move(_pic); }

private:
    MsgBoxPicture _pic;
};

// The few letters the button labels need, 5 x 7, leftmost pixel in bit 4.
struct Glyph
{
    char    ch;
    uint8_t rows[7];
};

constexpr Glyph GLYPHS[] = {
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'e', {0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E}},
    {'s', {0x00, 0x00, 0x0F, 0x10, 0x0E, 0x01, 0x1E}},
    {'a', {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F}},
    {'n', {0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11}},
    {'c', {0x00, 0x00, 0x0E, 0x10, 0x10, 0x11, 0x0E}},
    {'l', {0x0C, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'o', {0x00, 0x00, 0x0E, 0x11, 0x11, 0x11, 0x0E}},
};

// A linear search; null means the table has no such letter, which draw_label skips.
const Glyph* find_glyph(char ch)
{
    for (const Glyph& g : GLYPHS)
    {
        if (g.ch == ch) { return &g; }
    }
    return nullptr;
}

// Letters 6 pixels wide (each column doubled to the right, a bold face) and 1 apart.
constexpr int GLYPH_STEP = 7;

void draw_label(Canvas& cv, int w, int h, const std::string& label, const Color& c, int shift)
{
    // The gap after the last letter is not counted. "Cancel" takes 6 x 7 - 1 = 41 pixels, so on a
    // 70 x 31 button it starts at x = 14, y = 12, or at 15, 13 when pressed.
    const int text_w = int(label.size()) * GLYPH_STEP - 1;
    const int x0     = (w - text_w) / 2 + shift;
    const int y0     = (h - 7) / 2 + shift;
    for (size_t i = 0; i < label.size(); ++i)
    {
        const Glyph* g = find_glyph(label[i]);
        // The position comes from the index, so a letter without a glyph leaves a blank space and
        // the rest stay in place.
        if (g == nullptr) { continue; }
        for (int row = 0; row < 7; ++row)
        {
            for (int col = 0; col < 5; ++col)
            {
                if ((g->rows[row] >> (4 - col)) & 1)
                {
                    cv.put(x0 + int(i) * GLYPH_STEP + col, y0 + row, c);
                    cv.put(x0 + int(i) * GLYPH_STEP + col + 1, y0 + row, c);
                }
            }
        }
    }
}

struct ButtonLook
{
    // Appended to the label to form the picture name, and so part of the file name.
    const char* suffix;
    uint32_t    top;
    uint32_t    bottom;
    uint32_t    border;
    uint32_t    label;
    int         shift;  // a pressed label sinks by a pixel
};

// The pressed look runs from dark to light, the reverse of the other two. The order here is the
// order of the pictures for each button.
constexpr ButtonLook LOOKS[] = {
    {"_off", 0xF2F2F2, 0xD0D3D8, 0x6B7480, 0x202020, 0},
    {"_over", 0xF6F9FF, 0xC4D6F0, 0x3C6FB4, 0x102040, 0},
    {"_on", 0x9EB0C8, 0xC6D2E2, 0x2D5590, 0x0A1428, 1},
};

MsgBoxPicture draw_button(const std::string& label, int w, const ButtonLook& look)
{
    constexpr int h = 31;
    Canvas        cv(label + look.suffix, w, h);
    cv.gradient(BoxRect{0, 0, w, h}, rgb_of(look.top), rgb_of(look.bottom));
    cv.frame(BoxRect{0, 0, w, h}, rgb_of(look.border));
    // Inner bevel: light on top and left when raised, dark when pressed.
    const Color bevel = (look.shift == 0) ? Color{255, 255, 255} : rgb_of(0x7D8CA0);
    for (int x = 1; x < w - 1; ++x) { cv.blend(x, 1, bevel, 0.6); }
    // Starts at 2 because the row above has already blended pixel (1, 1); a second blend would
    // make that corner stronger.
    for (int y = 2; y < h - 1; ++y) { cv.blend(1, y, bevel, 0.6); }
    draw_label(cv, w, h, label, rgb_of(look.label), look.shift);
    return cv.take();
}

MsgBoxPicture draw_background()
{
    // The window rectangle starts at 0, 0, so its exclusive right and bottom edges are also the
    // picture's width and height.
    Canvas cv("background", WINDOW_RECT.x2, WINDOW_RECT.y2);
    cv.gradient(WINDOW_RECT, rgb_of(0xDCE2EA), rgb_of(0xB4BECC));
    cv.frame(WINDOW_RECT, rgb_of(0x6E7A8A));
    // A plain light panel a little larger than the text area, so black text stays readable.
    const BoxRect panel{TEXT_RECT.x1 - 6, TEXT_RECT.y1 - 6, TEXT_RECT.x2 + 6, TEXT_RECT.y2 + 6};
    cv.fill(panel, rgb_of(0xFAFAF6));
    cv.frame(panel, rgb_of(0x98A2B0));
    // Emblem on the left: a blue disc with a white exclamation mark.
    cv.disc(66.0, 84.0, 36.0, rgb_of(0x3C6FB4));
    // Bar and dot must follow the blue disc, which would cover them. The bar ends at row 95 and
    // the dot begins at row 101, which leaves five blue rows between them.
    cv.fill(BoxRect{62, 60, 70, 96}, rgb_of(0xFFFFFF));
    cv.disc(66.0, 106.0, 5.0, rgb_of(0xFFFFFF));
    return cv.take();
}

}  // namespace

uint32_t MsgBoxPicture::get_rgb(int x, int y) const
{
    // Outside the picture the answer is 0, the same as a black pixel, so a caller cannot tell the
    // two apart.
    if (x < 0 || y < 0 || x >= width || y >= height) { return 0; }
    const uint8_t* p = &rgb[size_t((y * width + x) * 3)];
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
}

std::vector<MsgBoxPicture> draw_msgbox_pictures()
{
    struct Button
    {
        const char* label;
        int         width;
    };
    // OK and Yes sit on the right (44 wide), Cancel and No on the left (70 wide).
    constexpr Button           BUTTONS[] = {{"OK", 44}, {"Cancel", 70}, {"Yes", 44}, {"No", 70}};
    std::vector<MsgBoxPicture> pic_arr;
    pic_arr.push_back(draw_background());
    for (const Button& b : BUTTONS)
    {
        for (const ButtonLook& look : LOOKS)
        {
            pic_arr.push_back(draw_button(b.label, b.width, look));
        }
    }
    return pic_arr;
}

// The folder must already exist. The first failure ends the run, pictures written before it stay
// on disk, and err is set only then.
bool write_msgbox_pictures(const std::string& folder, std::string& err)
{
    for (const MsgBoxPicture& pic : draw_msgbox_pictures())
    {
        const std::string path = folder + "/" + pic.name + ".png";
        if (sys::write_png_rgb(path, uint32_t(pic.width), uint32_t(pic.height), pic.rgb.data()) !=
            0)
        {
            err = "can't write " + path;
            return false;
        }
    }
    return true;
}

}  // namespace msgboxart
