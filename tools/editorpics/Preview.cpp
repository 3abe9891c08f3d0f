/*
 * Composes the finished pictures into two opaque RGB previews. Each starts from a target filled
 * with one colour, lays pictures on it with blit or blit_turned and text with draw_label, and all
 * of these end in Rgb::blend, which also clips. make_sheet lays out its cells first and sizes the
 * target from them. make_window has a fixed size and paints from back to front, so the order of
 * its steps decides what covers what. Both rely on pics[i] being the picture of rows[i].
 */
#include "editorpics/EditorArt.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace editorart
{

namespace
{

// 8-bit RGB target.
struct Rgb
{
    int                  w = 0;
    int                  h = 0;
    std::vector<uint8_t> px;

    Rgb(int w_, int h_, uint32_t fill) : w(w_), h(h_), px(size_t(w_) * size_t(h_) * 3)
    {
        for (size_t i = 0; i < px.size(); i += 3)
        {
            px[i]     = uint8_t(fill >> 16);
            px[i + 1] = uint8_t(fill >> 8);
            px[i + 2] = uint8_t(fill);
        }
    }
    void blend(int x, int y, const uint8_t* s, float a)
    {
        // Pixels outside the target are dropped here, so callers may pass positions that are
        // negative or past the edge.
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) { return; }
        uint8_t* d = &px[(size_t(y) * size_t(w) + size_t(x)) * 3];
        // Moves each channel towards s by the fraction a: from 100 towards 200 with a = 0.25 gives
        // 125. The target stays opaque, so no division by alpha is needed.
        for (int i = 0; i < 3; ++i) { d[i] = uint8_t(std::lround(d[i] + (s[i] - d[i]) * a)); }
    }
};

// Straight alpha, as the toolkit blends it.
void blit(Rgb& dst, const Rgba8Image& img, int x0, int y0)
{
    for (int y = 0; y < img.height; ++y)
    {
        for (int x = 0; x < img.width; ++x)
        {
            const uint8_t* s = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
            dst.blend(x0 + x, y0 + y, s, float(s[3]) / 255.f);
        }
    }
}

// Turned about (hx + 0.5, hy + 0.5) of the picture, that point on (px, py); nearest pixel.
void blit_turned(Rgb& dst, const Rgba8Image& img, float hx, float hy, float px, float py, float turns)
{
    // Works backwards: each target pixel is turned back into the picture to find its source, so
    // the result has no holes, as plotting source pixels forwards could leave.
    const float a = float(2.0 * M_PI) * turns;
    const float c = std::cos(a);
    const float s = std::sin(a);
    // With the hot point inside the picture, no pixel lies farther from it than the diagonal, so
    // this square holds the picture at every angle.
    const float r = std::hypot(float(img.width), float(img.height)) + 2;
    for (int y = int(py - r); y <= int(py + r); ++y)
    {
        for (int x = int(px - r); x <= int(px + r); ++x)
        {
            // For a quarter turn c = 0 and s = 1: the target point 10 above the pivot, dx = 0 and
            // dy = -10, reads the source 10 to the right of the hot point, so what pointed right
            // now points up.
            const float dx = float(x) + 0.5f - px;
            const float dy = float(y) + 0.5f - py;
            // Screen y points down, so a counter-clockwise turn is (c, -s; s, c) on screen.
            const float sx = c * dx - s * dy + hx + 0.5f;
            const float sy = s * dx + c * dy + hy + 0.5f;
            // floor, because a plain cast rounds towards zero: -0.4 would become column 0 and
            // smear the picture's edge.
            const int   ix = int(std::floor(sx));
            const int   iy = int(std::floor(sy));
            if (ix < 0 || iy < 0 || ix >= img.width || iy >= img.height) { continue; }
            const uint8_t* p = &img.rgba[(size_t(iy) * size_t(img.width) + size_t(ix)) * 4];
            dst.blend(x, y, p, float(p[3]) / 255.f);
        }
    }
}

void draw_label(Rgb& dst, const GlyphSet& font, int x, int y, const std::string& s,
                uint32_t colour = 0xd0d4da)
{
    const uint8_t col[3] = {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)};
    font.each_ink(s, [&](int gx, int gy, int ink) { dst.blend(x + gx, y + gy, col, float(ink) / 255.f); });
}

}  // namespace

std::vector<uint8_t> make_sheet(const std::vector<PicRow>& rows, const std::vector<Rgba8Image>& pics,
                                const GlyphSet& font, int& width, int& height)
{
    // Shelves of cells, each as wide as its picture or its label.
    width = 1200;
    struct Cell
    {
        int x, y;
    };
    std::vector<Cell> cells(rows.size());
    int               x = 8, y = 8, shelf_h = 0;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const int cw = std::max(pics[i].width, font.text_width(rows[i].name)) + 10;
        // The label is followed by a gap of 2 and the picture, which leaves 8 of the 10 spare
        // pixels between shelves.
        const int ch = pics[i].height + font.get_height() + 10;
        // A cell that would pass the right margin opens a new shelf below the tallest cell of the
        // last one. A cell too wide for any shelf gets one to itself, and what passes the edge is
        // clipped.
        if (x + cw > width - 8)
        {
            x = 8;
            y += shelf_h;
            shelf_h = 0;
        }
        cells[i] = Cell{x, y};
        x += cw;
        shelf_h = std::max(shelf_h, ch);
    }
    // The height is known only once every cell is placed, hence the second loop for painting.
    height = y + shelf_h + 8;
    Rgb sheet(width, height, 0x3a3d42);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        draw_label(sheet, font, cells[i].x, cells[i].y, rows[i].name);
        blit(sheet, pics[i], cells[i].x, cells[i].y + font.get_height() + 2);
    }
    return sheet.px;
}

std::vector<uint8_t> make_window(const std::vector<PicRow>& rows, const std::vector<Rgba8Image>& pics,
                                 const GlyphSet& font)
{
    std::map<std::string, size_t> index;
    for (size_t i = 0; i < rows.size(); ++i) { index[rows[i].name] = i; }
    Rgb  win(602, 402, 0);
    auto put = [&](const std::string& name, float x, float y, float turns)
    {
        const auto it = index.find(name);
        // A name missing from the table is skipped, so an incomplete table still gives a preview.
        if (it == index.end()) { return; }
        const PicRow& r = rows[it->second];
        // Both branches put the picture's hot point, not its corner, on (x, y). Unturned pictures
        // are copied pixel for pixel at the rounded position.
        if (turns == 0)
        {
            blit(win, pics[it->second], int(std::lround(x)) - r.hot_x, int(std::lround(y)) - r.hot_y);
        }
        else { blit_turned(win, pics[it->second], float(r.hot_x), float(r.hot_y), x, y, turns); }
    };
    // The backgrounds come first, as everything later is blended over them.
    put("bkg_56", 0, 0, 0);
    put("bkg_57", 0, 61, 0);
    put("bkg_58", 0, 311, 0);
    put("bkg_59", 467, 61, 0);
    // The piano at (56, 318): white keys, then black keys over them.
    static const int x_ofs[12] = {0, 8, 12, 22, 25, 37, 44, 49, 58, 61, 71, 74};
    // Picture numbers by note within the octave. The five black keys share 155, which therefore
    // also serves as the test for black.
    static const int pic[12]   = {148, 155, 149, 155, 150, 151, 155, 152, 155, 153, 155, 154};
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int note = 33; note <= 88; ++note)
        {
            const int  t     = note % 12;
            const bool black = pic[t] == 155;
            if (black != (pass == 1)) { continue; }
            // The lowest key has its own picture, 156, instead of the 153 its place in the octave
            // would give.
            const int   n    = (note == 33) ? 156 : pic[t];
            // An octave is 86 pixels wide, and 233 brings the lowest key to the left end: note 33
            // is octave 2, place 9, so 56 + 172 + 61 - 233 = 56.
            const float x    = float(56 + 86 * (note / 12) + x_ofs[t] - 233);
            put("pb_" + std::to_string(n) + "_0", x, 318, 0);
        }
    }
    for (const Placement& p : live_placements()) { put(p.name, p.x, p.y, p.turns); }
    // The preset keys: (x0 + k * 16, y) of the section at (467, 132).
    static const int key_xy[12][2] = {{8, 79},  {16, 65}, {24, 79}, {32, 65}, {40, 79},  {56, 79},
                                      {64, 65}, {72, 79}, {80, 65}, {88, 79}, {96, 65}, {104, 79}};
    for (int i = 0; i < 12; ++i)
    {
        // The two 132s are unrelated: one is the first key's picture number, the other the top of
        // the section.
        put("pb_" + std::to_string(132 + i) + "_0", float(467 + key_xy[i][0]),
            float(132 + key_xy[i][1]), 0);
    }
    // Sample texts in the text colour 0x101808, in their boxes (x, y, width, justification).
    struct Sample
    {
        // just is 0 for left, 1 for centred and 2 for right.
        int         x, y, w, just;
        const char* text;
    };
    static const Sample samples[] = {
        {322, 22, 50, 2, "120.000"},     {478, 83, 35, 1, "Omni"},        {478, 111, 35, 1, "16"},
        {478, 152, 112, 1, "Still Water"}, {472, 334, 122, 1, "Morphing"}, {484, 386, 30, 1, "C3"},
        {528, 386, 41, 1, "0.50"},        {569, 386, 25, 1, "s"},
        {19, 73, 244, 0, "/home/user/Vantrel/TessaronVX"},
        {340, 194, 120, 0, "Tessaron VX"},  {340, 220, 120, 0, "Calm: closed filters,"},
        {340, 230, 120, 0, "slow attack, barely"},  {340, 240, 120, 0, "moving."},
    };
    for (const Sample& t : samples)
    {
        const int w = font.text_width(t.text);
        // A text 40 wide in a box 50 wide at 322 starts at 322, 327 or 332. One wider than its box
        // is not cut; centred or right-justified, it starts left of the box.
        const int x = t.x + (t.just == 0 ? 0 : t.just == 1 ? (t.w - w) / 2 : t.w - w);
        draw_label(win, font, x, t.y, t.text, 0x101808);
    }
    static const char* const tree[] = {"default_preset_bank", "Still Water", "Soft Dawn",
                                       "Morning Haze", "Slow Current", "static_presets"};
    for (int i = 0; i < 6; ++i)
    {
        // The first and last rows are banks, with an icon and no indent; the presets between are
        // indented by 12. Row 1 has x = 35 and y = 104, and its text starts at 45.
        const bool bank = (i == 0 || i == 5);
        const int  x    = 23 + (bank ? 0 : 12);
        const int  y    = 92 + 12 * i;
        if (bank) { put(i == 0 ? "tv_01_exp" : "tv_01_fol", float(x), float(y), 0); }
        draw_label(win, font, x + 10, y, tree[i], 0x101808);
    }
    return win.px;
}

}  // namespace editorart
