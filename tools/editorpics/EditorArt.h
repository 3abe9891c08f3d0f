#pragma once

#include "apic/ApicWriter.h"
#include "fonts/FontSource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace editorart
{

// One row of the editor's picture table (resources/editor/pictures.txt).
struct PicRow
{
    std::string              name;
    int32_t                  hot_x  = 0;
    int32_t                  hot_y  = 0;
    int32_t                  width  = 0;
    int32_t                  height = 0;
    std::string              recipe;
    std::vector<std::string> args;
};

// Reads the table: one picture a line, '#' starts a comment line. Names are lower-case letters,
// digits and '_', each given once; sizes 1 to 1024. False with a message naming the line and no
// rows otherwise.
bool read_pic_table(const std::string& text, std::vector<PicRow>& rows, std::string& err);

// The glyphs of a glyph text, for labels drawn into the pictures.
class GlyphSet
{
public:
    bool load(const std::string& glyph_text, std::string& err);
    int  get_height() const noexcept { return _height; }
    int  text_width(const std::string& s) const;
    // Coverage 0..255 of column x, row y of the glyph of code c (0 outside it).
    int  get_ink(unsigned char c, int x, int y) const;
    int  glyph_width(unsigned char c) const;
    // Calls f(x, y, ink) for every inked pixel of the text set from (0, 0), glyph after glyph.
    template <class F>
    void each_ink(const std::string& s, F f) const
    {
        int x0 = 0;
        for (char ch : s)
        {
            const unsigned char c = (unsigned char)ch;
            for (int y = 0; y < _height; ++y)
            {
                for (int x = 0; x < glyph_width(c); ++x)
                {
                    const int ink = get_ink(c, x, y);
                    if (ink != 0) { f(x0 + x, y, ink); }
                }
            }
            x0 += glyph_width(c);
        }
    }

private:
    fontgen::FontSheet _sheet;
    int                _height = 0;
    std::vector<int>   _x0;
    std::vector<int>   _w;
};

struct Col;
class Canvas;

// Draws the text with its top-left corner at (x, y), glyph after glyph, each glyph pixel a block of
// scale x scale pixels painted with the pixel's ink as coverage.
void draw_text(Canvas& cv, const GlyphSet& font, int x, int y, const std::string& s, const Col& col,
               int scale = 1);

// Straight-alpha RGBA picture, 4 floats a pixel would be wasteful: 8-bit r, g, b, a.
struct Rgba8Image
{
    int                  width  = 0;
    int                  height = 0;
    std::vector<uint8_t> rgba;
};

// Draws one row's picture. Throws std::invalid_argument for an unknown recipe or bad arguments.
Rgba8Image draw_picture(const PicRow& row, const GlyphSet& font);

// The "apic2" image: type 0 for the opaque scope screen "os_03", type 1 otherwise; depth 24,
// bytes blue, green, red, alpha (a little-endian word), alpha not premultiplied.
apicgen::ApicImage to_apic(const PicRow& row, const Rgba8Image& img);

// The rows of the editor's picture table, one initializer `{"name", hot_x, hot_y},` a line, for
// the editor to include into its own array.
std::string make_pic_ref_rows(const std::vector<PicRow>& rows, const std::string& origin);

// Where a live control's first picture lands in the 602 x 402 window: the control's position.
struct Placement
{
    const char* name;
    float       x;
    float       y;
    float       turns = 0;  // turned about the hot point, counter-clockwise
};
const std::vector<Placement>& live_placements();

// Preview pictures, 8-bit RGB: every picture on a labelled sheet, and the window made of the
// backgrounds, the first frame of every live control and sample texts in the text colour.
std::vector<uint8_t> make_sheet(const std::vector<PicRow>& rows, const std::vector<Rgba8Image>& pics,
                                const GlyphSet& font, int& width, int& height);
std::vector<uint8_t> make_window(const std::vector<PicRow>& rows,
                                 const std::vector<Rgba8Image>& pics, const GlyphSet& font);

}  // namespace editorart
